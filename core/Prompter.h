#pragma once

#include <QString>

// Every message box and file dialog of the tool goes through this interface,
// so the windows use the real dialogs and tests script the answers and check
// the exact texts.
class Prompter
{
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum Button { Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };

    struct FileDialog final
    {
        QString caption;
        QString filter;         // "Description (*.ext)" entries separated by ";;"
        QString defaultSuffix;  // without the dot
        QString initialPath;
        bool confirmOverwrite = true;  // save dialog: ask before replacing a file
    };

    virtual ~Prompter() = default;

    // Shows a modal message and returns the button pressed (Cancel or No when
    // the box is closed without a choice).
    virtual Button Ask(const QString& text, const QString& caption, Icon icon, int buttons,
                       Button defaultButton) = 0;
    // The same message with a help button beside the others: it opens the
    // technician's guide at `topic` (one of GuideTopic's ids) and leaves the
    // message open. A prompter without such a button shows the plain message.
    virtual Button AskWithHelp(const QString& text, const QString& caption, Icon icon, int buttons,
                               Button defaultButton, const QString& topic)
    {
        Q_UNUSED(topic);
        return Ask(text, caption, icon, buttons, defaultButton);
    }
    // Return the chosen path, or an empty string when the user cancels.
    virtual QString OpenFile(const FileDialog& dialog) = 0;
    virtual QString SaveFile(const FileDialog& dialog) = 0;
};
