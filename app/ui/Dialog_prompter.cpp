/*
 * Puts the program's questions and file choices to the user in modal Qt dialogs and hands back
 * plain answers. Ask is AskWithHelp without a guide topic, so one routine builds the message box
 * for both. The two ToStandard functions turn the caller's button and icon values into Qt's, and
 * the button the user clicked is mapped back at the end. The file dialogs return the first chosen
 * path, or an empty string when the user cancels.
 */
#include "Dialog_prompter.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace {

QMessageBox::StandardButton ToStandard(Prompter::Button button)
{
    switch (button) {
    case Prompter::Ok: return QMessageBox::Ok;
    case Prompter::Cancel: return QMessageBox::Cancel;
    case Prompter::Yes: return QMessageBox::Yes;
    case Prompter::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon ToStandard(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::None: return QMessageBox::NoIcon;
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Warning: return QMessageBox::Warning;
    case Prompter::Icon::Error: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Prompter::Button DialogPrompter::Ask(const QString& text, const QString& caption, Icon icon, int buttons,
                                     Button defaultButton)
{
    return AskWithHelp(text, caption, icon, buttons, defaultButton, QString());
}

Prompter::Button DialogPrompter::AskWithHelp(const QString& text, const QString& caption, Icon icon, int buttons,
                                             Button defaultButton, const QString& topic)
{
    // The text stays empty here and is set after the plain format, so it is not first taken as
    // rich text.
    QMessageBox box(ToStandard(icon), caption, QString(), QMessageBox::NoButton, owner_);
    // Texts may carry names from the network: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    for (Button b : {Ok, Cancel, Yes, No}) {
        // `buttons` is a set of flags: Yes | No adds just these two.
        if (buttons & b)
            box.addButton(ToStandard(b));
    }
    // Qt looks the default button up among those already in the box, so this comes after the loop.
    box.setDefaultButton(ToStandard(defaultButton));
    QAbstractButton* help = nullptr;
    if (!topic.isEmpty() && openHelp_) {
        help = box.addButton(QMessageBox::Help);
        // Escape keeps meaning what it meant without the help button.
        const Button escape = (buttons & No) ? No : (buttons & Cancel) ? Cancel : Ok;
        // The escape button must be one that the box holds. For Yes | No, Escape means No; for Ok
        // | Cancel it means Cancel; for a lone Ok it means Ok.
        if (buttons & escape)
            box.setEscapeButton(ToStandard(escape));
    }
    // Every button of a message box closes it: after help the same box
    // shows again, until the user answers.
    for (;;) {
        box.exec();
        if (help == nullptr || box.clickedButton() != help)
            break;
        openHelp_(topic);
    }
    // Leaving by Escape counts as a click on the escape button, so it arrives here as that button.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    default: return (buttons & No) ? No : Cancel;
    }
}

QString DialogPrompter::OpenFile(const FileDialog& dialog)
{
    QFileDialog box(owner_, dialog.caption, dialog.initialPath, dialog.filter);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setDefaultSuffix(dialog.defaultSuffix);
    return box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty() ? box.selectedFiles().first()
                                                                             : QString();
}

QString DialogPrompter::SaveFile(const FileDialog& dialog)
{
    QFileDialog box(owner_, dialog.caption, dialog.initialPath, dialog.filter);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative one: confirmOverwrite set to true leaves Qt's own question on.
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirmOverwrite);
    box.setDefaultSuffix(dialog.defaultSuffix);
    return box.exec() == QDialog::Accepted && !box.selectedFiles().isEmpty() ? box.selectedFiles().first()
                                                                             : QString();
}

bool InstallStandardDialogTranslations()
{
    // Installing a translator does not pass on its ownership; as a child of the application object
    // it lives as long as the application does.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
