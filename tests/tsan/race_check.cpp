// A deliberate data race between a Qt worker thread and the Qt event loop, to
// show that the ThreadSanitizer run still reports races in our own code with
// scripts/tsan.supp in force: that file only quiets the calls made from inside
// Qt's libraries, and here both racing stacks pass through Qt while the racing
// accesses are ours. ctest passes this program only when the report names
// this file (tests/tsan/CMakeLists.txt).
//
//   korvex_tsan_race_check plain    a plain int written on both threads
//   korvex_tsan_race_check memcpy   a buffer read on one thread and filled
//                                   with memcpy (an interceptor called from
//                                   our code) on the other
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>

// Of external linkage, so that the compiler keeps every store to them.
int korvexRacyValue = 0;
int korvexRacySum = 0;
unsigned char korvexRacyBuffer[4096];

namespace {

bool viaMemcpy = false;
// Relaxed on both sides: it orders the two accesses in time, so that both are
// still in ThreadSanitizer's history, without making one happen before the
// other.
std::atomic<bool> firstDone{false};
// Opaque to the optimiser, so that memcpy stays a call of the library's.
volatile std::size_t bufferSize = sizeof korvexRacyBuffer;

// On the worker, started by QThread: the second access.
void second()
{
    while (!firstDone.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    if (viaMemcpy) {
        unsigned char source[sizeof korvexRacyBuffer];
        std::memset(source, 0x5a, sizeof source);
        std::memcpy(korvexRacyBuffer, source, bufferSize);
    } else {
        korvexRacyValue = 2;
    }
}

// On the main thread, from the event loop's timer: the first access.
void first()
{
    if (viaMemcpy) {
        for (std::size_t i = 0; i < bufferSize; ++i)
            korvexRacySum += korvexRacyBuffer[i];
    } else {
        korvexRacyValue = 1;
    }
    firstDone.store(true, std::memory_order_relaxed);
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    viaMemcpy = argc > 1 && std::string_view(argv[1]) == "memcpy";
    // Left to the end of the process: its destruction would only add
    // reports of Qt's own hand-over (QThread::wait), which ThreadSanitizer
    // cannot see.
    QThread* worker = QThread::create(second);
    QTimer::singleShot(0, &app, first);
    worker->start();
    QCoreApplication::exec();
    worker->wait();
    // Reached only when the race went unreported.
    std::puts("no race reported");
    return 0;
}
