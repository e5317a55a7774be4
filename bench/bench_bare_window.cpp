// A bare Qt Widgets window: one label and one button, shown, then closed by
// a timer. Its start-up (process start to the window mapped) and its peak
// memory are what any Qt Widgets program with a window costs; scripts/bench
// compares the windowed program against both.
//
//   bench_bare_window [milliseconds on screen, default 1500]
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);

    int shownMilliseconds = 1500;
    if (argc > 1) {
        try {
            shownMilliseconds = std::stoi(argv[1]);
        } catch (const std::exception&) {
            std::fprintf(stderr, "bench_bare_window: not a number of milliseconds: %s\n", argv[1]);
            return 2;
        }
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("bench_bare_window"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bare window"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Button"), &window));
    window.show();

    QTimer::singleShot(shownMilliseconds, &window, &QWidget::close);
    return application.exec();
}
