// A deliberate data race between a Qt worker thread and the Qt event loop, to
// show that the ThreadSanitizer run still reports races in our own code with
// scripts/tsan.supp in force: that file only quiets the calls made from inside
// Qt's libraries, and here both racing stacks pass through Qt while the racing
// accesses are ours. ctest passes this program only when the report names
// this file (tests/tsan/CMakeLists.txt).
//
//   korvex_tsan_race_check plain    a plain int written on both threads
//   korvex_tsan_race_check memcpy   a buffer filled with memcpy (an
//                                   interceptor called from our code) on
//                                   one thread and read on the other
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

int sharedValue = 0;
unsigned char sharedBuffer[4096];
// Relaxed on both sides: it orders the accesses in time, so both are still in
// ThreadSanitizer's history, without making them happen-before each other.
std::atomic<bool> written{false};

// Opaque to the optimiser, so that memcpy stays a call of the library's.
volatile std::size_t bufferSize = sizeof sharedBuffer;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool viaMemcpy = argc > 1 && std::string_view(argv[1]) == "memcpy";

    std::unique_ptr<QThread> worker(QThread::create([viaMemcpy] {
        if (viaMemcpy) {
            unsigned char source[sizeof sharedBuffer];
            std::memset(source, 0x5a, sizeof source);
            std::memcpy(sharedBuffer, source, bufferSize);
        } else {
            sharedValue = 1;
        }
        written.store(true, std::memory_order_relaxed);
    }));
    int seen = 0;
    QTimer::singleShot(0, &app, [&] {
        while (!written.load(std::memory_order_relaxed))
            QThread::yieldCurrentThread();
        if (viaMemcpy) {
            for (std::size_t i = 0; i < bufferSize; ++i)
                seen += sharedBuffer[i];
        } else {
            sharedValue = 2;
            seen = sharedValue;
        }
        app.quit();
    });
    worker->start();
    app.exec();
    worker->wait();
    // Reached only when the race went unreported.
    std::printf("no race reported (%d)\n", seen);
    return 0;
}
