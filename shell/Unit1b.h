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
    // Clears AboutBox when it designates this splash.
    ~TAboutBox() override;

private:
    void Timer1Timer();

    QTimer* Timer1;
};

// The application's one reference to the splash: set when the start-up check
// creates the splash, empty again once the splash has been freed, so it never
// designates a freed window. The start-up check creates a splash only while
// it is empty. The program builds one main window, so it shows one splash;
// tests that build several main windows make each a fresh start, with a
// splash of its own unless the previous one still exists.
extern TAboutBox* AboutBox;
