#pragma once

#include <QWidget>

class QLabel;

// "Restarting the exchange, please wait": a small stay-on-top notice shown
// while an exchange put into its boot loader by hand starts its program
// again. Discovery hides it at its deadline; the user may close it earlier.
class TFormRestart final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormRestart)

public:
    static constexpr QSize kClientSize{312, 96};

    // `mainWindow` is the window it centres over.
    explicit TFormRestart(QWidget* mainWindow);

    QLabel* LabelOpis = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
};

inline const QString kRestartNoticeText = QStringLiteral("Trwa ponowne uruchamianie centrali\r\n\r\nProszę czekać...");
