// Running a long item (a file read in chunks) away from the window's thread.
//
// The item runs on a worker thread over a copy of the Workbench whose host
// records what the item does (field writes, appends, message boxes, maps) instead
// of touching any widget. Only progress crosses threads while it runs: the
// worker stores it in atomics and reads the Cancel flag from one, and a timer
// on the window's thread reads them. The worker calls nothing of Qt, so every
// hand-over between the threads is a std::atomic or the thread's join, which
// ThreadSanitizer sees (it cannot see the atomics inside Debian's Qt, which
// is not built with it). When the item has returned, the window's thread
// joins the worker and plays the record back onto its own Workbench in
// order, so its widgets change exactly as if the item had run there. Meanwhile the fields are
// read-only and the lists and buttons that would change them disabled, so
// the copy and the window's Workbench cannot drift apart; a progress bar and
// a Cancel button (Esc too) stand over "StartCalc".
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue.h"
#include "workbench/workbench.h"

class QProgressBar;
class QPushButton;
class QTimer;

namespace korvex {

class CKorvexDlg;
class FieldEdit;

class LongRun : public QObject {
    Q_OBJECT
public:
    // Items going through more bytes than this run off the window's thread.
    static constexpr std::uint64_t kOffThreadBytes = 4 * 1024 * 1024;
    // How often the window's thread looks at the worker: the bar moves and
    // the item's output arrives at most this late (one frame at 60 Hz).
    static constexpr int kPollMilliseconds = 16;

    explicit LongRun(CKorvexDlg& dlg);
    ~LongRun() override;

    // "StartCalc": when the selected item reads files and would go through
    // more than kOffThreadBytes, starts it on the worker and returns true;
    // otherwise returns false and the caller runs it as usual.
    bool startIfLong();
    bool running() const { return worker_.joinable(); }
    // Asks the running item to stop; it appends one line and changes nothing
    // else.
    void cancel();

    QProgressBar* progressBar() const { return bar_; }
    // What the last run came to, and the reason of a refusal: read after
    // finished().
    RunResult lastResult() const { return result_; }
    const std::u16string& lastReason() const { return reason_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The item has returned and its output reached the window's Workbench.
    void finished();

private:
    struct Record;
    class Recorder;

    void lock(bool locked);
    // On the window's thread, each kPollMilliseconds while the item runs:
    // shows its progress and, once it has returned, finishes.
    void poll();
    void showProgress();
    void finish();

    CKorvexDlg& dlg_;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::thread worker_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Workbench> copy_;
    QTimer* poll_ = nullptr;
    // Written by the worker, read by poll(). The permille of the work done,
    // or -1 for data of unknown length (a file of /proc), where the bar
    // shows bytesRead_ instead.
    std::atomic<bool> cancelRequested_{false};
    std::atomic<int> permille_{0};
    std::atomic<std::uint64_t> bytesRead_{0};
    // Written by the worker before returned_, read after it.
    RunResult result_ = RunResult::NotFound;
    std::u16string reason_;
    // Stored last by the worker (release), after everything it wrote.
    std::atomic<bool> returned_{false};
    // What the bar shows, on the window's thread.
    int shownPermille_ = 0;
    std::uint64_t shownBytes_ = UINT64_MAX;
    // The controls lock() disabled, enabled again when the item returns.
    std::vector<QPointer<QWidget>> disabled_;
    std::vector<QPointer<FieldEdit>> madeReadOnly_;
    // The control that had the focus when the item started.
    QPointer<QWidget> focusBefore_;
};

}  // namespace korvex
