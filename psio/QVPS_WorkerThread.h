#pragma once

#include <functional>
#include <thread>

class QVPS_ChunkQueue;

// A thread of the process's own that runs one job for a stream, e.g. the
// zlib half of a conversion. It is known to the runtime's thread records
// (when they are set up), so that a fault on it is described like one on the
// calling thread. The job must not call into the host interpreter.
class QVPS_WorkerThread {
public:
    // Throws std::system_error when no thread can be started. Whatever
    // escapes the job is dropped.
    explicit QVPS_WorkerThread(std::function<void()> job);
    // The same, for a job whose caller waits on `waitedOn`: however the job
    // ends, the queue is failed unless the job closed or failed it itself,
    // so that the caller never waits for ever. An exception that escapes
    // the job is what the caller then gets from the queue.
    QVPS_WorkerThread(std::function<void()> job, QVPS_ChunkQueue& waitedOn);
    // Waits for the job to end.
    ~QVPS_WorkerThread();
    QVPS_WorkerThread(const QVPS_WorkerThread&) = delete;
    QVPS_WorkerThread& operator=(const QVPS_WorkerThread&) = delete;

    void Join();

    // Whether the process may run on more than one processor: a second
    // thread only pays then.
    static bool SeveralProcessors();

private:
    std::thread thread;
};
