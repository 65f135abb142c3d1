#include "Unitrestart.h"

#include <QLabel>
#include <QVBoxLayout>

TFormRestart::TFormRestart(QWidget* mainWindow)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("FormRestart"));
    setWindowTitle(QStringLiteral("Ponowne uruchamianie centrali"));
    setFixedSize(kClientSize);
    if (mainWindow != nullptr)
        setFont(mainWindow->font());
    LabelOpis = new QLabel(this);
    LabelOpis->setGeometry(rect());
    LabelOpis->setAlignment(Qt::AlignCenter);
    LabelOpis->setWordWrap(true);
    // The text keeps its CR LF line ends; a label breaks lines at LF only.
    QString text = kRestartNoticeText;
    LabelOpis->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TFormRestart::showEvent(QShowEvent* event)
{
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + main.width() / 2 - width() / 2, main.top() + main.height() / 2 - height() / 2);
    }
    QWidget::showEvent(event);
}
