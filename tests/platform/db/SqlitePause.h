#pragma once

// A seam in the embedded engine, for making two log-ons meet in a chosen
// order: a thread armed here stops right after its first look at a
// database's structure (the first statement it finishes that reads
// sqlite_master; the engine holds no lock on the file then) until the test
// lets it go on. Other threads, and the armed one afterwards, pass straight
// through. Every connection the program opens is watched, by an automatic
// extension of the engine.

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace dbtest
{

class SqlitePause
{
public:
    // Watches every connection opened from now on (once per program); no
    // thread is armed yet.
    SqlitePause()
    {
        static const bool installed =
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watchConnection)) == SQLITE_OK;
        (void)installed;
        std::lock_guard<std::mutex> hold(state().lock);
        state().armed = std::thread::id();
        state().paused = false;
        state().released = false;
    }
    ~SqlitePause() { Release(); }
    SqlitePause(const SqlitePause &) = delete;
    SqlitePause &operator=(const SqlitePause &) = delete;

    // The calling thread stops after its next first look at a structure.
    void ArmThisThread()
    {
        std::lock_guard<std::mutex> hold(state().lock);
        if (!state().released)
            state().armed = std::this_thread::get_id();
    }
    // Whether the armed thread stopped within Timeout.
    bool WaitPaused(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> hold(state().lock);
        return state().changed.wait_for(hold, timeout, [] { return state().paused; });
    }
    // Lets the stopped thread go on; an armed thread that has not stopped
    // yet no longer will.
    void Release()
    {
        std::lock_guard<std::mutex> hold(state().lock);
        state().released = true;
        state().armed = std::thread::id();
        state().changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::thread::id armed;
        bool paused = false;
        bool released = false;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    // Called when a statement has finished.
    static int finished(unsigned, void *, void *statement, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (!sql || !std::strstr(sql, "sqlite_master"))
            return 0;
        std::unique_lock<std::mutex> hold(state().lock);
        if (state().armed != std::this_thread::get_id() || state().paused)
            return 0;
        state().paused = true;
        state().changed.notify_all();
        state().changed.wait(hold, [] { return state().released; });
        return 0;
    }

    static int watchConnection(sqlite3 *db, char **, const void *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &finished, nullptr);
        return SQLITE_OK;
    }
};

} // namespace dbtest
