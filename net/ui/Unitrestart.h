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

    // Where the notice goes (its frame's top left) for a main window with
    // the frame `main` on the screen area `screen`: beside the window, else
    // below or above it, so it hides nothing the user has to reach while the
    // exchange restarts (the grid to pick it from, Next). With no room
    // around the window it covers the window's top edge: title, tab strip and
    // heading, none of which is needed on the search page.
    static QPoint Place(const QRect& main, const QSize& own, const QRect& screen);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
};

inline QString RestartNoticeText()
{
    return TFormRestart::tr("Trwa ponowne uruchamianie centrali\r\n\r\nProszę czekać...");
}
