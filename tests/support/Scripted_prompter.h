#pragma once

#include "Prompter.h"

#include <QEventLoop>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>

// Answers message boxes and file dialogs from a script and remembers what was
// asked, so tests can check the exact texts.
class ScriptedPrompter final : public Prompter
{
public:
    struct Asked final
    {
        QString text;
        QString caption;
        Icon icon;
        int buttons;
        Button defaultButton;
        QString helpTopic;  // the guide's section the message offers; empty: none
    };

    QList<Asked> asked;
    QList<Button> answers;        // taken in order; when empty, the default button
    QList<QString> openAnswers;   // paths for the open dialog; empty = cancel
    QList<QString> saveAnswers;

    // Runs while "the box is open", inside an event loop of its own as a
    // real message box has: sockets, timers and the device list keep moving,
    // and a test may change the world before the answer comes.
    std::function<void(const Asked&)> whileOpen;

    Button Ask(const QString& text, const QString& caption, Icon icon, int buttons, Button defaultButton) override
    {
        asked.append({text, caption, icon, buttons, defaultButton, QString()});
        const Button answer = answers.isEmpty() ? defaultButton : answers.takeFirst();
        if (whileOpen) {
            QEventLoop open;
            const Asked question = asked.last();
            // A copy: the hook may replace itself.
            const std::function<void(const Asked&)> hook = whileOpen;
            QTimer::singleShot(0, &open, [&] {
                hook(question);
                open.quit();
            });
            open.exec();
        }
        return answer;
    }
    Button AskWithHelp(const QString& text, const QString& caption, Icon icon, int buttons, Button defaultButton,
                       const QString& topic) override
    {
        const Button answer = Ask(text, caption, icon, buttons, defaultButton);
        asked.last().helpTopic = topic;
        return answer;
    }
    QString OpenFile(const FileDialog&) override { return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst(); }
    QString SaveFile(const FileDialog&) override { return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst(); }

    QStringList Texts() const
    {
        QStringList texts;
        for (const Asked& a : asked)
            texts << a.text;
        return texts;
    }
};
