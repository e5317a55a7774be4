#pragma once

#include <QDialog>

#include "ui_Unit1b.h"

class QTimer;

// The splash window: a lime card with the product, its version and year, the
// purpose line and the maker's contact lines. It is shown modally at start-up;
// the first tick of Timer1, one second after creation, closes it and frees it.
class TAboutBox : public QDialog, private Ui::TAboutBox {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

private:
    void Timer1Timer();

    QTimer* Timer1;
};

// The application's one reference to the splash. Set when the start-up check
// creates the splash and never cleared: it is only tested for being empty,
// never used to reach the splash after that has freed itself.
extern TAboutBox* AboutBox;
