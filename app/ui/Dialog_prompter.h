#pragma once

#include "Prompter.h"

class QWidget;

// Installs Qt's own Polish translations, so the standard dialogs and buttons
// (file dialogs, Yes, No, OK, Cancel) speak the window's language. False when
// the translation is not installed: those dialogs then stay in English.
bool InstallStandardDialogTranslations();

// The real message boxes and file dialogs, owned by a window.
class DialogPrompter final : public Prompter
{
public:
    explicit DialogPrompter(QWidget* owner) : owner_(owner) {}

    Button Ask(const QString& text, const QString& caption, Icon icon, int buttons,
               Button defaultButton) override;
    QString OpenFile(const FileDialog& dialog) override;
    QString SaveFile(const FileDialog& dialog) override;

private:
    QWidget* owner_;
};
