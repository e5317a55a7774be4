#include "shell/Unit1_a.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMessageBox>
#include <QPushButton>

#include "creation/creation_sequence.h"
#include "shell/application.h"
#include "shell/design_look.h"
#include "shell/start_up_check.h"
#include "shell/window_placement.h"

TForm1* Form1 = nullptr;

namespace {

// The window's client size; with the frame it was laid out under it is
// 459 x 352 (window_placement.h).
constexpr QSize kClientSize{451, 325};

// How often the notice line's count is brought up to date while a statement waits.
constexpr int kNoticeClockMs = 200;

// Screen readers meet the main window as a frame with its title, as they
// meet any application's main window, not as an anonymous filler.
// The wait notice is a status that changes while the run waits: screen
// readers meet it as a status bar whose name is its text.
class WaitNoticeAccessible : public QAccessibleWidget {
public:
    explicit WaitNoticeAccessible(QLabel* notice) : QAccessibleWidget(notice, QAccessible::StatusBar) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    if (!object->isWidgetType()) return nullptr;
    if (className == QLatin1String("TForm1")) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("WaitNotice")) {
        return new WaitNoticeAccessible(static_cast<QLabel*>(object));
    }
    return nullptr;
}

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What a screen reader says for a progress line: which table, and whether it is done yet.
QString progressLineName(std::size_t step, bool done) {
    const QString caption = fromUtf8(parceldb::kProgressCaptions.at(step - 1)).trimmed();
    if (done) return caption;
    return caption.left(caption.indexOf(QStringLiteral(" létrehozva"))) + QStringLiteral(": még nincs létrehozva");
}

// A line of plain text beneath the eleven lines, where the wait notice shows,
// hidden until it has something to say.
QLabel* lineInThePlaceOf(QLabel& notice, const char* name) {
    auto* line = new QLabel(notice.parentWidget());
    line->setObjectName(name);
    line->setGeometry(notice.geometry());
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->hide();
    return line;
}

}  // namespace

TForm1::TForm1(parceldb::ConnectionOptions connection, parceldb::AccountOptions account,
               parceldb::BackupOptions backup, QWidget* parent)
    : QWidget(parent),
      ZC0(parceldb::defaultClientLibraryNames(), connection),
      login_(connection.user.value_or("")),
      account_(std::move(account)),
      backup_(std::move(backup)) {
    Form1 = this;
    static const bool accessibleAsFrame = (QAccessible::installFactory(mainWindowAccessible), true);
    Q_UNUSED(accessibleAsFrame);
    setupUi(this);
    setFont(parceldb::designFont(11));
    Label55->setFont(parceldb::designFont(21));
    resize(kClientSize);

    progressLines_ = {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label10, Label11, Label12};
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label != WaitNotice) label->adjustSize();  // the notice keeps its two-line box
    }
    // A caption keeps the style's margins inside its button in any face and at any scale.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const int extra = button->sizeHint().width() - button->width();
        if (extra > 0) button->setGeometry(button->geometry().adjusted(-(extra / 2), 0, extra - extra / 2, 0));
    }
    targetLine_ = lineInThePlaceOf(*WaitNotice, "TargetLine");
    // Once a run has kept the tables' rows, the file is named beneath the server's line.
    backupNotice_ = lineInThePlaceOf(*WaitNotice, "BackupNotice");
    backupNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WaitNotice->raise();

    for (std::size_t step = 1; step <= progressLines_.size(); ++step) {
        progressLines_[step - 1]->setAccessibleName(progressLineName(step, false));
    }
    // On a screen too small for it the window is cut down and scrolls.
    scroller_ = new parceldb::ContentScroller(*this);
    parceldb::fitOnScreen(*this, *scroller_);

    connect(Button1, &QPushButton::clicked, this,
            [this] { parceldb::Application::runHandler([this] { Button1Click(); }); });
    // Button3 ("Adatbásis törlése") does nothing; Button2 is never shown.
    noticeClock_.setInterval(kNoticeClockMs);
    connect(&noticeClock_, &QTimer::timeout, this,
            [this] { parceldb::Application::runHandler([this] { followStatement(worker_.statementInProgress()); }); });

    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
    if (!parceldb::runStartUpCheck(ZC0)) parceldb::Application::current().terminate();
}

void TForm1::Button1Click() {
    if (worker_.isRunning()) return;
    Button1->setEnabled(false);
    setCursor(Qt::BusyCursor);
    if (worker_.start(executorForRun(ZQ0), account_, backup_, login_)) noticeClock_.start();
}

void TForm1::closeEvent(QCloseEvent* event) {
    worker_.stop();
    QWidget::closeEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focused = focusWidget()) focused->update();
    }
}

void TForm1::setProgressCaption(std::size_t step, std::string_view caption) {
    if (!workNotice_.isEmpty()) {
        workNotice_.clear();
        refreshWaitNotice();
    }
    QLabel* label = progressLines_.at(step - 1);
    label->setText(fromUtf8(caption));
    label->setAccessibleName(progressLineName(step, true));
    label->adjustSize();
}

void TForm1::showWaitNotice(std::string_view notice) {
    runNotice_ = fromUtf8(notice);
    refreshWaitNotice();
}

void TForm1::showWorkProgress(std::string_view what, std::uint64_t done, std::uint64_t total) {
    workNotice_ = QString::fromStdString(parceldb::workProgressText(what, done, total));
    refreshWaitNotice();
}

void TForm1::followStatement(const std::optional<parceldb::CreationWorker::StatementInProgress>& statement) {
    waitingFor_ = statement;
    refreshWaitNotice();
}

void TForm1::runEnded() {
    noticeClock_.stop();
    workNotice_.clear();
    followStatement(std::nullopt);
    showWaitNotice({});
    unsetCursor();
    Button1->setEnabled(true);
    // Disabling the button moved the focus on; Enter presses "Létrehoz" again.
    Button1->setFocus(Qt::OtherFocusReason);
}

void TForm1::runFailed(std::string_view message) { parceldb::Application::current().showErrorReport(message); }

void TForm1::refreshWaitNotice() {
    QString text = runNotice_;
    // The statement that reads the rows of long work is not waiting.
    if (!workNotice_.isEmpty()) {
        text = workNotice_;
    } else if (waitingFor_) {
        using namespace std::chrono;
        const auto waited = duration_cast<milliseconds>(steady_clock::now() - waitingFor_->since).count();
        if (waited >= parceldb::kSilentWaitMs) {
            text = parceldb::waitNoticeText(waitingFor_->subject, static_cast<int>(waited / 1000));
        }
    }
    const bool noticeWasHidden = WaitNotice->isHidden();
    WaitNotice->setVisible(!text.isEmpty());
    // The two share one place: the server's line steps aside while the run waits.
    targetLine_->setVisible(text.isEmpty() && !targetLine_->text().isEmpty());
    // Once, as it appears: a user who scrolls away afterwards is left there.
    if (noticeWasHidden && !text.isEmpty()) scroller_->ensureVisible(*WaitNotice);
    // The notice's name is its text: the label tells screen readers once
    // that its name changed, and only when the text is new.
    WaitNotice->setText(text);
}

void TForm1::showTarget(std::string_view line) {
    targetLine_->setText(fromUtf8(line));
    targetLine_->setVisible(WaitNotice->isHidden());
    if (!targetLine_->isHidden()) scroller_->ensureVisible(*targetLine_);
}

void TForm1::showBackupLocation(std::string_view notice) {
    if (!workNotice_.isEmpty()) {
        workNotice_.clear();
        refreshWaitNotice();
    }
    backupNotice_->setText(fromUtf8(notice));
    backupNotice_->setToolTip(backupNotice_->text());
    constexpr int kGap = 4;
    const QRect place = WaitNotice->geometry();
    const int top = place.bottom() + 1 + kGap;
    backupNotice_->setGeometry(place.x(), top, place.width(),
                               std::max(place.height(), backupNotice_->heightForWidth(place.width())));
    const int wanted = backupNotice_->geometry().bottom() + 1 + (kClientSize.height() - place.bottom() - 1);
    if (height() < wanted) resize(width(), wanted);
    backupNotice_->show();
    scroller_->ensureVisible(*backupNotice_);
}

bool TForm1::confirmDroppingRows(std::string_view question) {
    QMessageBox box(QMessageBox::Warning, parceldb::Application::current().title(), fromUtf8(question),
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("&Igen"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nem"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    parceldb::makeRoomForCaption(box);
    box.exec();
    return box.clickedButton() == yes;
}

void TForm1::showCompletionMessage(std::string_view message) {
    QMessageBox box(QMessageBox::NoIcon, parceldb::Application::current().title(), fromUtf8(message),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    parceldb::makeRoomForCaption(box);
    box.exec();
}

void TForm1::closeMainWindow() { close(); }
