#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <exception>
#include <utility>

// A piece of work done on a thread of Qt's pool while the calling thread does another: reading
// the second half of a large reply's records beside the first. Where no thread of the pool is
// free, the work is done at once on the calling thread. What the work raises is kept and raised
// again by finish(); the work ends before its helper does, whatever happens, so it may use what
// the caller holds on its stack.
class HelperTask {
public:
    template <class Work>
    explicit HelperTask(Work work) {
        const auto run = [this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                m_failure = std::current_exception();
            }
            m_done.release();
        };
        if (!QThreadPool::globalInstance()->tryStart(run)) {
            run();
        }
    }
    ~HelperTask() { waitForWork(); }
    HelperTask(const HelperTask&) = delete;
    HelperTask& operator=(const HelperTask&) = delete;

    // Waits for the work to end, and raises its failure if it had one. A helper left without
    // finish() (the caller's own work failed) waits for the work and drops its failure.
    void finish() {
        waitForWork();
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
    }

private:
    void waitForWork() {
        if (!m_ended) {
            m_done.acquire();
            m_ended = true;
        }
    }

    QSemaphore m_done;
    std::exception_ptr m_failure;
    bool m_ended = false;
};
