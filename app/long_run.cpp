#include "app/long_run.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/field_edit.h"
#include "app/korvex_dlg.h"
#include "catalogue/catalogue.h"

namespace korvex {

// One thing the item did to its Workbench, to be done again on the window's.
struct LongRun::Record {
    enum class Kind { SetField, Append, Message, Map } kind;
    Field field = Field::Result;
    std::u16string text;
    AddressMap map = {};
};

// The copy's host, called on the worker thread only (progress() stores how
// far the item is and reads the Cancel flag, through atomics; nothing else
// leaves it).
class LongRun::Recorder : public WorkbenchHost {
public:
    explicit Recorder(LongRun& run) : run_(run) {}
    void attach(Workbench* wb) { wb_ = wb; }

    void messageBox(std::u16string_view text) override
    {
        records.push_back({Record::Kind::Message, Field::Result, std::u16string(text)});
    }
    void resultAppended(std::u16string_view text) override
    {
        records.push_back({Record::Kind::Append, Field::Result, std::u16string(text)});
    }
    void fieldChanged(Field field) override { records.push_back({Record::Kind::SetField, field, wb_->field(field)}); }
    void addressMap(const AddressMap& map) override { records.push_back({Record::Kind::Map, Field::Result, {}, map}); }
    bool progress(std::uint64_t done, std::uint64_t total) override
    {
        // Data of unknown length: the bytes read; otherwise the permille.
        run_.bytesRead_.store(done, std::memory_order_relaxed);
        run_.permille_.store(total == 0 ? -1 : static_cast<int>(done * 1000 / total), std::memory_order_relaxed);
        return !run_.cancelRequested_.load();
    }

    std::vector<Record> records;

private:
    LongRun& run_;
    Workbench* wb_ = nullptr;
};

LongRun::LongRun(CKorvexDlg& dlg) : QObject(&dlg), dlg_(dlg)
{
    setObjectName(QStringLiteral("longRun"));
    bar_ = new QProgressBar(&dlg);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setRange(0, 1000);
    bar_->setTextVisible(true);
    bar_->hide();
    cancel_ = new QPushButton(QStringLiteral("Cancel"), &dlg);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setAutoDefault(false);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &LongRun::cancel);
    poll_ = new QTimer(this);
    poll_->setInterval(kPollMilliseconds);
    connect(poll_, &QTimer::timeout, this, &LongRun::poll);
    // Esc, which otherwise does nothing in the window, is Cancel too.
    dlg.installEventFilter(this);
}

bool LongRun::eventFilter(QObject* watched, QEvent* event)
{
    if (running() && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

LongRun::~LongRun()
{
    // The window is going: the item is stopped and its output dropped.
    cancelRequested_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool LongRun::startIfLong()
{
    if (running())
        return true;
    Workbench& wb = dlg_.workbench();
    if (wb.itemSelection() < 0)
        return false;
    const std::u16string name = wb.itemEntries()[static_cast<std::size_t>(wb.itemSelection())];
    const CatalogueItem* item = findCatalogueItem(name);
    if (!item || !item->run || !item->workSize || item->workSize(wb) <= kOffThreadBytes)
        return false;

    recorder_ = std::make_unique<Recorder>(*this);
    copy_ = std::make_unique<Workbench>(nullptr);
    for (Field f : kAllFields)
        copy_->setField(f, wb.field(f));
    copy_->setHost(recorder_.get());
    recorder_->attach(copy_.get());
    cancelRequested_ = false;
    permille_ = 0;
    bytesRead_ = 0;
    returned_ = false;
    shownPermille_ = -1;
    shownBytes_ = UINT64_MAX;

    lock(true);
    showProgress();
    worker_ = std::thread([this, name] {
        result_ = runItem(*copy_, name, reason_);
        returned_.store(true, std::memory_order_release);
    });
    poll_->start();
    return true;
}

void LongRun::cancel()
{
    cancelRequested_ = true;
}

void LongRun::poll()
{
    // Read before the progress, so that a run that has returned shows its
    // last progress before it finishes.
    const bool returned = returned_.load(std::memory_order_acquire);
    showProgress();
    if (returned)
        finish();
}

void LongRun::showProgress()
{
    const int permille = permille_.load(std::memory_order_relaxed);
    if (permille >= 0) {
        if (permille != shownPermille_) {
            bar_->resetFormat();
            bar_->setValue(permille);
        }
        shownPermille_ = permille;
        shownBytes_ = UINT64_MAX;
        return;
    }
    // Data of unknown length (a file of /proc): the bytes read so far.
    const std::uint64_t done = bytesRead_.load(std::memory_order_relaxed);
    if (done != shownBytes_ || shownPermille_ >= 0) {
        bar_->setValue(0);
        bar_->setFormat(QStringLiteral("%1 bytes").arg(done));
    }
    shownPermille_ = -1;
    shownBytes_ = done;
}

void LongRun::lock(bool locked)
{
    if (locked) {
        // The control that has the focus is about to be disabled, and the
        // window would hand the focus to the next one still enabled, "exit",
        // where one Space would end the program and lose every field. While
        // the item runs the focus is on Cancel; afterwards it goes back.
        focusBefore_ = dlg_.focusWidget();
        bar_->show();
        cancel_->show();
        cancel_->setFocus(Qt::OtherFocusReason);
    }
    // Every control that could change a field or start an item is off: the
    // boxes read-only (their text can still be read and copied), everything
    // else but "exit", the progress bar and Cancel disabled -- controls added
    // to the window later included.
    for (QWidget* w : dlg_.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* e = qobject_cast<FieldEdit*>(w)) {
            if (locked && !e->isReadOnly()) {
                e->setReadOnly(true);
                madeReadOnly_.push_back(e);
            }
            continue;
        }
        if (w == bar_ || w == cancel_ || w == dlg_.exitButton() || qobject_cast<QLabel*>(w))
            continue;
        if (locked) {
            if (w->isEnabled()) {
                w->setEnabled(false);
                disabled_.push_back(w);
            }
        }
    }
    if (!locked) {
        for (const QPointer<QWidget>& w : disabled_)
            if (w)
                w->setEnabled(true);
        disabled_.clear();
        for (const QPointer<FieldEdit>& e : madeReadOnly_)
            if (e)
                e->setReadOnly(false);
        madeReadOnly_.clear();
    }
    if (locked) {
        // Over "StartCalc", wherever the layout has put it.
        const QRect r = dlg_.startCalcButton()->geometry();
        const int half = r.height() / 2;
        bar_->setGeometry(r.x(), r.y(), r.width(), half);
        cancel_->setGeometry(r.x(), r.y() + half, r.width(), r.height() - half);
        bar_->raise();
        cancel_->raise();
    }
    if (!locked) {
        // Back where it was before the run, or on "StartCalc" that started it.
        QWidget* back = focusBefore_ && focusBefore_->isEnabled() && focusBefore_->isVisible() &&
                                focusBefore_ != cancel_ && focusBefore_ != dlg_.exitButton()
                            ? focusBefore_.data()
                            : dlg_.startCalcButton();
        focusBefore_ = nullptr;
        back->setFocus(Qt::OtherFocusReason);
    }
    bar_->setVisible(locked);
    cancel_->setVisible(locked);
}

void LongRun::finish()
{
    poll_->stop();
    worker_.join();
    lock(false);
    Workbench& wb = dlg_.workbench();
    const std::vector<Record> records = std::move(recorder_->records);
    copy_.reset();
    recorder_.reset();
    for (const Record& r : records) {
        switch (r.kind) {
        case Record::Kind::SetField:
            wb.setField(r.field, r.text);
            break;
        case Record::Kind::Append:
            wb.appendResult(r.text);
            break;
        case Record::Kind::Message:
            wb.messageBox(r.text);
            break;
        case Record::Kind::Map:
            wb.showAddressMap(r.map);
            break;
        }
    }
    emit finished();
}

}  // namespace korvex
