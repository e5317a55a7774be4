#pragma once

#include <QMessageBox>

namespace parceldb {

// The start-up check's question when the server cannot be reached: caption
// "Confirm", question icon, one default button "&Yes", centred on the screen.
// "&Yes" (click, Enter, Space, Alt+Y) is the only answer that ends the
// program; the title bar's close box and Alt+F4 answer cancel, and Escape does
// nothing. (A stock message box with one button would let Escape and the close
// box press that button.)
class ConfirmDialog : public QMessageBox {
    Q_OBJECT

public:
    // Five lines, each ended by a single CR but the last.
    static const QString kText;

    // `reason` is the connection's own error text, shown beneath the lines.
    explicit ConfirmDialog(const QString& reason);

    // Shows the dialog modally; true when it was answered with "&Yes".
    bool askYes();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace parceldb
