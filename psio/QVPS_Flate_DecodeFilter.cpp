#include "psio/QVPS_Flate_DecodeFilter.h"

#include <zlib.h>

#include <utility>

#include "psio/QVPS_ChunkQueue.h"
#include "psio/QVPS_WorkerThread.h"
#include "psutil/QVPSException.h"

namespace {

const uint32_t kInflatedChunk = 64 * 1024;
const size_t kInflatedChunksQueued = 4;

[[noreturn]] void failDecode() { throw QVPSException(2, u"QVPS_Flate_DecodeFilter::FillBuffer", u""); }

}  // namespace

// The queue of inflated chunks and the thread that fills it; the thread,
// declared last, is joined before the queue goes.
class QVPS_Flate_DecodeFilter::Worker {
public:
    // Plain heap arrays: they change places with the reader's buffer.
    QVPS_ChunkQueue inflated{kInflatedChunksQueued, false};
    std::unique_ptr<QVPS_WorkerThread> thread;
};

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize)
    : QVPS_Flate_DecodeFilter(source, ownsSource, bufferSize, QVPS_PredictorParams()) {}

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(QVPS_InputStream* source, bool ownsSource, uint32_t bufferSize,
                                                 const QVPS_PredictorParams& params)
    : QVPS_DecodeFilter(source, ownsSource, bufferSize), predictorParams(params), predictor(params) {
    Init();
}

QVPS_Flate_DecodeFilter::QVPS_Flate_DecodeFilter(const QVPS_Flate_DecodeFilter& other)
    : QVPS_DecodeFilter(other), predictorParams(other.predictorParams), predictor(other.predictorParams) {
    Init();
}

void QVPS_Flate_DecodeFilter::Init() {
    zstream = new z_stream();
    // A failed init is reported by the first refill.
    status = inflateInit_(zstream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

QVPS_Flate_DecodeFilter::~QVPS_Flate_DecodeFilter() {
    if (worker) {
        worker->inflated.Cancel();
        worker->thread->Join();
        worker.reset();
    }
    inflateEnd(zstream);
    delete zstream;
}

QVPS_InputStream* QVPS_Flate_DecodeFilter::Clone() { return new QVPS_Flate_DecodeFilter(*this); }

void QVPS_Flate_DecodeFilter::UseWorkerAbove(uint32_t bytes) { workerThreshold = bytes; }

bool QVPS_Flate_DecodeFilter::Inflate(uint8_t* data, uint32_t& used, uint32_t capacity) {
    QVPS_InputBlock block(*source, true);
    zstream->next_in = const_cast<Bytef*>(block.data);
    zstream->avail_in = block.length;
    zstream->next_out = data + used;
    zstream->avail_out = capacity - used;
    status = inflate(zstream, Z_PARTIAL_FLUSH);
    // Only what zlib used leaves the source; the rest waits for the next call.
    block.Advance(block.length - zstream->avail_in, false);
    used = capacity - zstream->avail_out;
    return status == Z_OK;
}

bool QVPS_Flate_DecodeFilter::FillBuffer() {
    if (!workerChosen) {
        workerChosen = true;
        bool known = false;
        if (workerThreshold != UINT64_MAX && predictor.IsNone() && status == Z_OK &&
            source->Size(known) >= workerThreshold && known)
            StartWorker();
    }
    if (worker) return FillFromWorker();
    if (status == Z_STREAM_END) return false;
    if (status != Z_OK) failDecode();
    Inflate(buffer.data, buffer.used, buffer.capacity);
    if (!predictor.IsNone()) predictor.Decode(buffer);
    return true;
}

void QVPS_Flate_DecodeFilter::StartWorker() {
    // Without a second thread (or its memory) inflate simply stays here.
    try {
        std::unique_ptr<Worker> w(new Worker());
        QVPS_ChunkQueue& queue = w->inflated;
        // A failure escapes the job and reaches the reader through the queue.
        w->thread.reset(new QVPS_WorkerThread([this, &queue] {
            for (;;) {
                QVPS_ChunkPtr chunk = queue.Fresh(kInflatedChunk);
                // Output decoded before a failure still reaches the reader,
                // as it would without the worker.
                bool more = true;
                while (more && chunk->used < chunk->capacity)
                    more = Inflate(chunk->data, chunk->used, chunk->capacity);
                if (chunk->used > 0 && !queue.Push(std::move(chunk))) return;
                if (!more) break;
                if (queue.Cancelled()) return;
            }
            if (status != Z_STREAM_END) failDecode();
            queue.Close();
        }, queue));
        worker = std::move(w);
    } catch (...) {
    }
}

bool QVPS_Flate_DecodeFilter::FillFromWorker() {
    QVPS_ChunkPtr chunk = worker->inflated.Pop();
    if (!chunk) return false;
    // The chunk's array becomes the buffer, and the buffer's goes back to the
    // worker: no inflated byte is copied.
    std::swap(buffer.data, chunk->data);
    std::swap(buffer.capacity, chunk->capacity);
    buffer.used = chunk->used;
    worker->inflated.Recycle(std::move(chunk));
    return true;
}
