#include "psio/QVPS_WorkerThread.h"

#include <exception>
#include <utility>

#include "platform/ProcessAffinity.h"
#include "psio/QVPS_ChunkQueue.h"
#include "threads/Thread.h"

namespace {

void runJob(const std::function<void()>& job, QVPS_ChunkQueue* waitedOn)
{
    if (QVS::Thread::mainThread() != nullptr) {
        try {
            // Owned by the thread's slot from now on and released when the
            // thread ends; it gives the thread its alternate signal stack.
            new QVS::Thread(QVS::Thread::identityOfCallingThread(), false);
        } catch (...) {
            // The job runs all the same, only unnamed in fault reports.
        }
    }
    std::exception_ptr failure;
    try {
        job();
    } catch (...) {
        failure = std::current_exception();
    }
    if (waitedOn == nullptr)
        return;
    // The caller gets the job's own error (a std::bad_alloc stays one);
    // a job that simply stopped leaves only the queue's own.
    if (failure)
        waitedOn->Fail(failure);
    else
        waitedOn->FailIfOpen();
}

}  // namespace

QVPS_WorkerThread::QVPS_WorkerThread(std::function<void()> job)
    : thread([job = std::move(job)] { runJob(job, nullptr); })
{
}

QVPS_WorkerThread::QVPS_WorkerThread(std::function<void()> job, QVPS_ChunkQueue& waitedOn)
    : thread([job = std::move(job), &waitedOn] { runJob(job, &waitedOn); })
{
}

QVPS_WorkerThread::~QVPS_WorkerThread() { Join(); }

void QVPS_WorkerThread::Join()
{
    if (thread.joinable())
        thread.join();
}

bool QVPS_WorkerThread::SeveralProcessors()
{
    const uint64_t mask = QVPlatform::getProcessAffinityMask();
    if (mask != 0)
        return (mask & (mask - 1)) != 0;
    return std::thread::hardware_concurrency() > 1;
}
