// Output formatted piece by piece on several threads and written in the order of the pieces.
#include "ordered.h"

#include "tasks.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Pieces that a thread may format ahead of the one being written: enough that the writer
// finds the next one ready, few enough that the text held stays small.
constexpr int kAheadPerThread = 2;
// The threads format faster than one writer writes, and so mostly wait for room in the ring.
// A wakeup costs the thread that makes it a system call, on a virtual machine an interrupt
// to another processor: the writer wakes one thread only once this share of the ring is free,
// and each thread woken wakes the next while room remains.
constexpr int kWakeShare = 2;

struct Slot {
    Formatted text;
    bool ready = false;
};

// What the threads and the writer share, guarded by lock: a ring of formatted pieces, of
// which piece k occupies slot k modulo its size.
struct Ring {
    int pieces = 0;
    const FormatPiece *format = nullptr;
    std::vector<Slot> ring;
    std::mutex lock;
    std::condition_variable room;  // a slot was written out: one thread may format into it
    std::condition_variable ready; // a piece was formatted, or the threads stopped
    int claimed = 0;               // pieces handed to a thread
    int written = 0;
    bool stop = false; // the writer has ended, or a thread ran out of memory
};

// Slots that no piece holds; under the lock.
int Free(const Ring &p)
{
    return p.written + static_cast<int>(p.ring.size()) - p.claimed;
}

// A thread whose formatting runs out of memory ends there, and RunTasks tells it; the ring is
// stopped on the way, so that the writer, which waits for the piece, ends as well.
struct StopOnThrow {
    Ring &p;
    ~StopOnThrow()
    {
        if (std::uncaught_exceptions() == 0)
            return;
        {
            std::lock_guard<std::mutex> hold(p.lock);
            p.stop = true;
        }
        p.ready.notify_one();
    }
};

void Format(Ring &p)
{
    for (;;) {
        int piece;
        bool more;
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.room.wait(hold, [&] { return p.stop || p.claimed == p.pieces || Free(p) > 0; });
            if (p.stop || p.claimed == p.pieces)
                return;
            piece = p.claimed++;
            more = p.claimed < p.pieces && Free(p) > 0;
        }
        if (more)
            p.room.notify_one();
        Slot &slot = p.ring[piece % p.ring.size()];
        {
            StopOnThrow stop{p};
            (*p.format)(slot.text, piece);
        }
        {
            std::lock_guard<std::mutex> hold(p.lock);
            slot.ready = true;
        }
        p.ready.notify_one();
    }
}

// The formatting threads, as tasks of their own thread, beside the writer's.
void *FormatOnThreads(void *ring)
{
    Ring &p = *static_cast<Ring *>(ring);
    size_t threads = p.ring.size() / kAheadPerThread;
    RunTasks(static_cast<int>(threads), threads, [&p](size_t) {
        Format(p);
        return 0;
    });
    return nullptr;
}

void WriteInOrder(Sink &out, Ring &p)
{
    // A failed write ends the writing, and the threads are stopped.
    for (int piece = 0; piece < p.pieces && out.err == 0; piece++) {
        Slot &slot = p.ring[piece % p.ring.size()];
        {
            std::unique_lock<std::mutex> hold(p.lock);
            p.ready.wait(hold, [&] { return slot.ready || p.stop; });
            if (!slot.ready)
                throw std::bad_alloc();
        }
        PrintText(out, slot.text);
        bool wake;
        {
            std::lock_guard<std::mutex> hold(p.lock);
            slot.ready = false;
            p.written++;
            wake = Free(p) == static_cast<int>(p.ring.size()) / kWakeShare;
        }
        if (wake)
            p.room.notify_one();
    }
}

// Stops and joins the threads however the writing ends, by a failed write too.
struct Crew {
    Ring &p;
    std::vector<pthread_t> threads;
    ~Crew()
    {
        {
            std::lock_guard<std::mutex> hold(p.lock);
            p.stop = true;
        }
        p.room.notify_all();
        JoinThreads(threads);
    }
};

void PrintAlone(Sink &out, int pieces, const FormatPiece &format)
{
    Formatted text;
    for (int piece = 0; piece < pieces; piece++) {
        format(text, piece);
        PrintText(out, text);
    }
}

} // namespace

void PrintPieces(Sink &out, int pieces, int threads, const FormatPiece &format,
                 const std::function<void(Sink &)> &lead)
{
    if (threads <= 1 || pieces <= 1) {
        lead(out);
        return PrintAlone(out, pieces, format);
    }
    Ring p;
    p.pieces = pieces;
    p.format = &format;
    p.ring.resize(threads * kAheadPerThread);
    Crew crew{p, {}};
    // A system that refuses more threads, or the memory for them, gets the work done by
    // those it gave.
    if (StartThreads(crew.threads, 1, FormatOnThreads, &p) == 0) {
        lead(out);
        return PrintAlone(out, pieces, format);
    }
    lead(out);
    WriteInOrder(out, p);
}
