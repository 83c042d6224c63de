#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <exception>
#include <utility>

// A piece of work done on a thread of Qt's pool while the calling thread does another: reading
// the second half of a large reply's records beside the first, building the objects of a large
// array one ahead of the caller's reading (see JsonReader). Where no thread of the pool is
// free, the work is done at once on the calling thread, or not at all for work that waits for
// the caller's (see running()). What the work raises is kept and raised again by finish(); the
// work ends before its helper does, whatever happens, so it may use what the caller holds on its
// stack.
class HelperTask {
public:
    enum class WhereNoThreadIsFree { DoAtOnce, DoNot };

    template <class Work>
    explicit HelperTask(Work work, WhereNoThreadIsFree otherwise = WhereNoThreadIsFree::DoAtOnce) {
        const auto run = [this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                m_failure = std::current_exception();
            }
            m_done.release();
        };
        if (QThreadPool::globalInstance()->tryStart(run)) {
            m_running = true;
        } else if (otherwise == WhereNoThreadIsFree::DoAtOnce) {
            run();
        } else {
            m_ended = true;
        }
    }
    ~HelperTask() { waitForWork(); }
    HelperTask(const HelperTask&) = delete;
    HelperTask& operator=(const HelperTask&) = delete;

    // Whether the work runs on a thread of the pool.
    bool running() const { return m_running; }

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
    bool m_running = false;
};
