#include "psio/QVPS_Flate_EncodeFilter.h"

#include <zlib.h>

#include <cstring>
#include <exception>

#include "psio/QVPS_ChunkQueue.h"
#include "psio/QVPS_WorkerThread.h"
#include "psutil/QVPSException.h"

namespace {

const uint32_t kInputBlock = 2048;
const uint32_t kOutputBlock = 4096;
// Raw bytes travel to the worker in chunks of about this size; a few of them
// may wait, so the writer runs ahead of deflate by a bounded amount.
const uint32_t kRawChunk = 64 * 1024;
const size_t kRawChunksQueued = 4;
const uint32_t kDeflatedChunk = 64 * 1024;

}  // namespace

// The two queues between the caller and the deflating thread, and the
// thread. Declared last, the thread is joined before the queues go.
class QVPS_Flate_EncodeFilter::Worker {
public:
    QVPS_ChunkQueue raw{kRawChunksQueued, true};
    // Never bounded: the caller drains it only between its own writes, and
    // must not wait for room there while the worker waits for room in raw.
    QVPS_ChunkQueue deflated{0, true};
    QVPS_ChunkPtr filling;
    QVPS_ChunkPtr output;  // the worker's
    std::unique_ptr<QVPS_WorkerThread> thread;

    // Writes to the target what the worker has deflated; with wait, all of
    // it up to the end of the stream. Rethrows the worker's failure.
    void Drain(QVPS_OutputStream& target, bool wait)
    {
        for (;;) {
            bool ended = false;
            QVPS_ChunkPtr chunk = wait ? deflated.Pop() : deflated.TryPop(ended);
            if (!chunk)
                return;
            if (chunk->used > 0)
                target.Write(chunk->data, chunk->used);
            deflated.Recycle(std::move(chunk));
        }
    }
};

QVPS_Flate_EncodeFilter::QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget)
    : QVPS_Flate_EncodeFilter(target, level, ownsTarget, QVPS_PredictorParams()) {}

QVPS_Flate_EncodeFilter::QVPS_Flate_EncodeFilter(QVPS_OutputStream* target, int32_t level, bool ownsTarget,
                                                 const QVPS_PredictorParams& params)
    : QVPS_EncodeFilter(target, ownsTarget, kInputBlock), outBuffer(kOutputBlock), predictor(params),
      zstream(new z_stream()) {
    // The installed library's own version: it refuses texts of another major
    // version. A failed init is reported by the first write.
    status = deflateInit_(zstream, level, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
}

QVPS_Flate_EncodeFilter::~QVPS_Flate_EncodeFilter() {
    try {
        Finish();
    } catch (...) {
        // Destruction cannot report: the data is incomplete. Callers that
        // must know call Finish (or Flush) first.
    }
    AbandonWorker();
    deflateEnd(zstream);
    delete zstream;
}

void QVPS_Flate_EncodeFilter::UseWorkerAbove(uint32_t bytes) { workerThreshold = bytes; }

void QVPS_Flate_EncodeFilter::Fail() {
    throw QVPSException(0, u"QVPS_Flate_EncodeFilter::WriteBlock_", u"flate encode");
}

// Bytes the target refused are lost from the middle of the stream: it is
// broken from then on, so that no later Finish reports it complete.
void QVPS_Flate_EncodeFilter::WriteOut(uint32_t produced) {
    try {
        target->Write(outBuffer.data, produced);
    } catch (...) {
        status = Z_STREAM_ERROR;
        throw;
    }
}

// flush: Z_NO_FLUSH for the bytes given, Z_FINISH (no bytes) to end the
// stream; finishing a finished stream does nothing.
void QVPS_Flate_EncodeFilter::Deflate(const uint8_t* bytes, uint32_t n, int flush) {
    zstream->next_in = const_cast<Bytef*>(bytes);
    zstream->avail_in = n;
    while (status == Z_OK && (flush == Z_FINISH || zstream->avail_in > 0)) {
        zstream->next_out = outBuffer.data;
        zstream->avail_out = outBuffer.capacity;
        status = deflate(zstream, flush);
        uint32_t produced = outBuffer.capacity - zstream->avail_out;
        if (produced > 0) WriteOut(produced);
    }
    if (status != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) Fail();
}

void QVPS_Flate_EncodeFilter::WriteBlock_(const uint8_t* bytes, uint32_t n) {
    if (n == 0) return;
    if (!worker && status == Z_STREAM_END) {
        status = deflateReset(zstream);
        streamBytes = 0;
    }
    if (predictor.IsNone()) {
        streamBytes += n;
        if (!worker && streamBytes > workerThreshold && status == Z_OK) StartWorker();
        if (worker)
            WriteThroughWorker(bytes, n);
        else
            Deflate(bytes, n, Z_NO_FLUSH);
        return;
    }
    QVPSScratchBuffer piece(kInputBlock);
    for (uint32_t done = 0; done < n;) {
        uint32_t c = n - done < kInputBlock ? n - done : kInputBlock;
        piece.Reserve(kInputBlock);
        std::memcpy(piece.data, bytes + done, c);
        piece.used = c;
        predictor.Encode(piece);
        Deflate(piece.data, piece.used, Z_NO_FLUSH);
        done += c;
    }
}

void QVPS_Flate_EncodeFilter::Finish() {
    // Bytes still waiting in the buffer belong to the stream being finished.
    QVPS_BufferedOutputStream::Flush();
    if (worker)
        FinishThroughWorker();
    else
        Deflate(nullptr, 0, Z_FINISH);
}

void QVPS_Flate_EncodeFilter::Flush() { Finish(); }

// The worker makes exactly the deflate calls the caller would have made
// (the same pieces of input, the same room for output each time), so the
// stream cannot differ; only where the output lands changes.
void QVPS_Flate_EncodeFilter::DeflateInto(const uint8_t* bytes, uint32_t n, int flush, Worker& w) {
    zstream->next_in = const_cast<Bytef*>(bytes);
    zstream->avail_in = n;
    while (status == Z_OK && (flush == Z_FINISH || zstream->avail_in > 0)) {
        QVPS_Chunk& out = *w.output;
        if (out.capacity - out.used < kOutputBlock) {
            if (!w.deflated.Push(std::move(w.output))) Fail();
            w.output = w.deflated.Fresh(kDeflatedChunk);
            continue;
        }
        zstream->next_out = out.data + out.used;
        zstream->avail_out = kOutputBlock;
        status = deflate(zstream, flush);
        out.used += kOutputBlock - zstream->avail_out;
    }
    if (status != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) Fail();
}

void QVPS_Flate_EncodeFilter::StartWorker() {
    // Without a second thread (or its memory) deflate simply stays here.
    try {
        std::unique_ptr<Worker> w(new Worker());
        w->output = w->deflated.Fresh(kDeflatedChunk);
        Worker* shared = w.get();
        w->thread.reset(new QVPS_WorkerThread([this, shared] {
            Worker& self = *shared;
            try {
                while (QVPS_ChunkPtr chunk = self.raw.Pop()) {
                    uint32_t start = 0;
                    for (uint32_t end : chunk->marks) {
                        DeflateInto(chunk->data + start, end - start, Z_NO_FLUSH, self);
                        start = end;
                    }
                    self.raw.Recycle(std::move(chunk));
                }
                // Cancelled: the caller gave up the stream.
                if (self.raw.Cancelled()) return;
                DeflateInto(nullptr, 0, Z_FINISH, self);
                if (self.output && self.output->used > 0) self.deflated.Push(std::move(self.output));
                self.deflated.Close();
            } catch (...) {
                // The failure first, so that a caller turned away by raw
                // finds it.
                self.deflated.Fail(std::current_exception());
                self.raw.Cancel();
            }
        }, w->deflated));
        worker = std::move(w);
    } catch (...) {
    }
}

void QVPS_Flate_EncodeFilter::WriteThroughWorker(const uint8_t* bytes, uint32_t n) {
    try {
        Worker& w = *worker;
        if (w.filling && w.filling->capacity - w.filling->used < n) {
            if (!w.raw.Push(std::move(w.filling))) {
                w.Drain(*target, false);
                Fail();
            }
            w.Drain(*target, false);
        }
        if (!w.filling) w.filling = w.raw.Fresh(n > kRawChunk ? n : kRawChunk);
        QVPS_Chunk& chunk = *w.filling;
        std::memcpy(chunk.data + chunk.used, bytes, n);
        chunk.used += n;
        chunk.marks.push_back(chunk.used);
    } catch (...) {
        AbandonWorker();
        throw;
    }
}

void QVPS_Flate_EncodeFilter::FinishThroughWorker() {
    try {
        Worker& w = *worker;
        if (w.filling && !w.raw.Push(std::move(w.filling))) {
            w.Drain(*target, false);
            Fail();
        }
        w.raw.Close();
        w.Drain(*target, true);
        w.thread->Join();
        worker.reset();
    } catch (...) {
        AbandonWorker();
        throw;
    }
    if (status != Z_STREAM_END) Fail();
}

void QVPS_Flate_EncodeFilter::AbandonWorker() noexcept {
    if (!worker) return;
    worker->raw.Cancel();
    worker->deflated.Cancel();
    worker->thread->Join();
    worker.reset();
    if (status == Z_OK || status == Z_STREAM_END) status = Z_STREAM_ERROR;
}
