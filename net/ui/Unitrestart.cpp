#include "Unitrestart.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TFormRestart::TFormRestart(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FormRestart"));
    setWindowTitle(tr("Ponowne uruchamianie centrali"));
    setFixedSize(kClientSize);
    if (mainWindow != nullptr)
        setFont(mainWindow->font());
    LabelOpis = new QLabel(this);
    LabelOpis->setTextFormat(Qt::PlainText);
    LabelOpis->setGeometry(rect());
    LabelOpis->setAlignment(Qt::AlignCenter);
    LabelOpis->setWordWrap(true);
    // The text keeps its CR LF line ends; a label breaks lines at LF only.
    QString text = RestartNoticeText();
    LabelOpis->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QPoint TFormRestart::Place(const QRect& main, const QSize& own, const QRect& screen)
{
    constexpr int kGap = 8;
    const int centreX = main.left() + main.width() / 2 - own.width() / 2;
    const QPoint candidates[] = {
        {main.right() + 1 + kGap, main.top()},              // right of the window
        {main.left() - kGap - own.width(), main.top()},     // left of it
        {centreX, main.bottom() + 1 + kGap},                // below it
        {centreX, main.top() - kGap - own.height()},        // above it
    };
    for (const QPoint& at : candidates) {
        if (screen.contains(QRect(at, own)))
            return at;
    }
    return {centreX, main.top()};
}

void TFormRestart::showEvent(QShowEvent* event)
{
    // Not centred over the window, as it once was: there it covered the
    // grid of the search page for up to ten seconds.
    if (mainWindow_ != nullptr && mainWindow_->screen() != nullptr) {
        // A window's position is its frame's; before the first show the
        // frame may not be known yet, and the client size stands for it.
        move(Place(mainWindow_->frameGeometry(), frameGeometry().size(), mainWindow_->screen()->availableGeometry()));
    }
    QWidget::showEvent(event);
}
