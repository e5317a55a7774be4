/*
 * Builds the splash card from its generated form, restyles it in code and lets a one-second timer
 * end it. The constructor works in a fixed order: form, window flags and size, fonts and colours,
 * timer. The tick closes the window and schedules its deletion, and the destructor then empties
 * AboutBox if it still points here. Because the splash deletes itself, it must be created with
 * new.
 */
#include "shell/Unit1b.h"

#include <QPalette>
#include <QTimer>

#include "shell/application.h"
#include "shell/design_look.h"
#include "shell/window_placement.h"

TAboutBox* AboutBox = nullptr;

namespace {

struct LabelLook {
    const char* name;
    int pixelSize;
    bool bold;
    QPalette::ColorRole colorRole;  // the standard colour the text is drawn in
};

// Bold labels unless noted. "Window colour" is the palette's Base, the
// title-bar text colour is its HighlightedText, "Version" is plain black.
constexpr LabelLook kLabelLooks[] = {
    {"Label1", 13, true, QPalette::Base},        {"Label2", 13, true, QPalette::Base},
    {"Label8", 12, false, QPalette::WindowText}, {"Label3", 13, true, QPalette::Base},
    {"Label4", 13, true, QPalette::Base},        {"Label5", 13, true, QPalette::Base},
    {"Label6", 13, true, QPalette::Base},        {"Label9", 13, true, QPalette::Base},
    {"Label7", 13, true, QPalette::HighlightedText}, {"Label10", 19, true, QPalette::WindowText},
};

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(429, 306);
    // On a screen too small for it the splash is cut down and scrolls.
    parceldb::fitOnScreen(*this, *new parceldb::ContentScroller(*this));
    setFont(parceldb::designFont(11));

    QPalette card = Panel1->palette();
    card.setColor(QPalette::Window, parceldb::kLime);
    Panel1->setPalette(card);

    Version->setFont(parceldb::designFont(19, true));
    parceldb::setTextColor(*Version, Qt::black);
    parceldb::fitBoxToText(*Version);
    const QPalette standard = QApplication::palette();
    // Every name in kLabelLooks must be the object name of a QLabel under Panel1, so a label
    // renamed in the form has to be renamed in the table too.
    for (const LabelLook& look : kLabelLooks) {
        auto* label = Panel1->findChild<QLabel*>(QLatin1String(look.name));
        label->setFont(parceldb::designFont(look.pixelSize, look.bold));
        parceldb::setTextColor(*label, standard.color(look.colorRole));
        parceldb::fitBoxToText(*label);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { parceldb::Application::runHandler([this] { Timer1Timer(); }); });
    Timer1->start();
}

TAboutBox::~TAboutBox() {
    if (AboutBox == this) AboutBox = nullptr;
}

void TAboutBox::Timer1Timer() {
    // Closing also ends a modal exec(). The deletion is deferred because this runs inside a signal
    // of Timer1, a child that would be destroyed along with the splash.
    close();
    deleteLater();
}
