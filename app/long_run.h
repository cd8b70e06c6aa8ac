// Running a long item (a file read in chunks) away from the window's thread.
//
// The item runs on a worker thread over a copy of the Workbench whose host
// records what the item does (field writes, appends, message boxes, maps) instead
// of touching any widget. Only progress crosses threads while it runs: the
// worker stores it and posts it to the window's thread, and reads the Cancel
// flag, both through atomics. When the item returns, the window's thread
// plays the record back onto its own Workbench in order, so its widgets
// change exactly as if the item had run there. Meanwhile the fields are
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

#include "workbench/workbench.h"

class QProgressBar;
class QPushButton;

namespace korvex {

class CKorvexDlg;
class FieldEdit;

class LongRun : public QObject {
    Q_OBJECT
public:
    // Items going through more bytes than this run off the window's thread.
    static constexpr std::uint64_t kOffThreadBytes = 4 * 1024 * 1024;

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
    void showProgress(int permille);
    // Data of unknown length (a file of /proc): the bytes read so far.
    void showBytesRead(std::uint64_t done);
    void finish();

    CKorvexDlg& dlg_;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::thread worker_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Workbench> copy_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<int> shownPermille_{-1};
    std::atomic<std::uint64_t> shownMib_{UINT64_MAX};
    // The controls lock() disabled, enabled again when the item returns.
    std::vector<QPointer<QWidget>> disabled_;
    std::vector<QPointer<FieldEdit>> madeReadOnly_;
    // The control that had the focus when the item started.
    QPointer<QWidget> focusBefore_;
};

}  // namespace korvex
