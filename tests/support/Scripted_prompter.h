#pragma once

#include "Prompter.h"

#include <QList>
#include <QString>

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

    Button Ask(const QString& text, const QString& caption, Icon icon, int buttons, Button defaultButton) override
    {
        asked.append({text, caption, icon, buttons, defaultButton, QString()});
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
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
