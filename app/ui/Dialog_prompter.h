#pragma once

#include "Prompter.h"

#include <functional>

class QWidget;

// Installs Qt's own Polish translations, so the standard dialogs and buttons
// (file dialogs, Yes, No, OK, Cancel) speak the window's language. False when
// the translation is not installed: those dialogs then stay in English.
bool InstallStandardDialogTranslations();

// The real message boxes and file dialogs, owned by a window.
class DialogPrompter final : public Prompter
{
public:
    // `openHelp` opens the guide at a topic; without it no help button shows.
    explicit DialogPrompter(QWidget* owner, std::function<void(const QString& topic)> openHelp = {})
        : owner_(owner), openHelp_(std::move(openHelp))
    {
    }

    Button Ask(const QString& text, const QString& caption, Icon icon, int buttons,
               Button defaultButton) override;
    Button AskWithHelp(const QString& text, const QString& caption, Icon icon, int buttons, Button defaultButton,
                       const QString& topic) override;
    QString OpenFile(const FileDialog& dialog) override;
    QString SaveFile(const FileDialog& dialog) override;

private:
    QWidget* owner_;
    std::function<void(const QString& topic)> openHelp_;
};
