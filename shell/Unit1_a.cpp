#include "shell/Unit1_a.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <exception>

#include "shell/Unit1b.h"
#include "shell/application.h"
#include "shell/confirm_dialog.h"
#include "shell/design_look.h"

TForm1* Form1 = nullptr;

namespace {

// The window's outer size. Under a 4-pixel sizeable border and a 19-pixel
// caption that leaves a client area of 451 x 325, the area the layout is
// drawn for; the frame itself belongs to the window manager.
constexpr QSize kOuterSize{459, 352};
constexpr QSize kClientSize{451, 325};

}  // namespace

TForm1::TForm1(parceldb::ConnectionOptions connection, parceldb::AccountOptions account,
               parceldb::BackupOptions backup, QWidget* parent)
    : QWidget(parent),
      ZC0(parceldb::defaultClientLibraryNames(), std::move(connection)),
      account_(std::move(account)),
      backup_(std::move(backup)),
      worker_(*this, [](std::exception_ptr failure) {
          parceldb::Application::runHandler([&failure] { std::rethrow_exception(failure); });
      }) {
    Form1 = this;
    setupUi(this);
    setFont(parceldb::designFont(11));
    Label55->setFont(parceldb::designFont(21));
    resize(kClientSize);

    progressLines_ = {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label10, Label11, Label12};
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label != WaitNotice) label->adjustSize();  // the notice keeps its two-line box
    }

    backupNotice_ = new QLabel(this);
    backupNotice_->setObjectName("BackupNotice");
    backupNotice_->setGeometry(WaitNotice->geometry());
    backupNotice_->setTextFormat(Qt::PlainText);
    backupNotice_->setWordWrap(true);
    backupNotice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    backupNotice_->hide();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.x() + (desktop.width() - kOuterSize.width()) / 2,
             desktop.y() + (desktop.height() - kOuterSize.height()) / 2);
    }

    connect(Button1, &QPushButton::clicked, this,
            [this] { parceldb::Application::runHandler([this] { Button1Click(); }); });
    // Button3 ("Adatbásis törlése") does nothing; Button2 is never shown.

    FormCreate();
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
    if (AboutBox == nullptr) {
        AboutBox = new TAboutBox;
        AboutBox->exec();
    }
    // Opening the connection is the one failure the program handles itself.
    try {
        ZC0.open();
    } catch (const std::exception& error) {
        parceldb::ConfirmDialog confirm(QString::fromUtf8(error.what()));
        if (confirm.askYes()) parceldb::Application::current().terminate();
    }
}

void TForm1::Button1Click() {
    if (worker_.isRunning()) return;
    worker_.start(executorForRun(ZQ0), account_, backup_);
}

void TForm1::closeEvent(QCloseEvent* event) {
    worker_.stop();
    QWidget::closeEvent(event);
}

void TForm1::setProgressCaption(std::size_t step, std::string_view caption) {
    QLabel* label = progressLines_.at(step - 1);
    label->setText(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    label->adjustSize();
}

void TForm1::showWaitNotice(std::string_view notice) {
    WaitNotice->setText(QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size())));
    WaitNotice->setVisible(!notice.empty());
}

void TForm1::showBackupLocation(std::string_view notice) {
    backupNotice_->setText(QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size())));
    backupNotice_->setToolTip(backupNotice_->text());
    backupNotice_->show();
}

void TForm1::showCompletionMessage(std::string_view message) {
    QMessageBox box(QMessageBox::NoIcon, parceldb::Application::current().title(),
                    QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())), QMessageBox::Ok,
                    this);
    box.setTextFormat(Qt::PlainText);
    parceldb::makeRoomForCaption(box);
    box.exec();
}

void TForm1::closeMainWindow() { close(); }
