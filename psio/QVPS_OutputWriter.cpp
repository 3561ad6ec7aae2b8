#include "psio/QVPS_OutputWriter.h"

QVPS_OutputWriter::QVPS_OutputWriter(QVPS_OutputStream* stream, bool ownsStream)
    : stream(stream), ownsStream(ownsStream) {}

QVPS_OutputWriter::~QVPS_OutputWriter() {
    try {
        if (stream != nullptr) stream->Flush();
    } catch (...) {
        // A destructor that threw would end the host process; callers that
        // need to see a failure call Flush first.
    }
    if (ownsStream) delete stream;
}

void QVPS_OutputWriter::Flush() { stream->Flush(); }
