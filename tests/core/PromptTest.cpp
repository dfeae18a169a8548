/*
 * Checks the program's questions and error boxes through a scripted prompt that hands out queued
 * answers in order and records what was asked, and checks the process-wide locale settings. A
 * question finds the queued answer first, and the safe button once the queue is empty or no prompt
 * is installed. ProcessSettings is one object shared by the whole process, so the tests that
 * change it end by resetting it to the system locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <stdexcept>

#include "Exceptions.h"
#include "ProcessSettings.h"
#include "ScriptedPrompt.h"

using namespace platdoc;

// Two answers are queued for three questions. The third question finds the queue empty and gets
// No, so an unexpected question cannot confirm an overwrite.
TEST(Prompt, ScriptedPromptRecordsAndAnswersInOrderThenSafely) {
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::Retry);
    prompt->Answer(PromptAnswer::Yes);
    EXPECT_EQ(AskRetryIgnore(QStringLiteral("Ошибка"), QStringLiteral("Связь потеряна")),
              PromptAnswer::Retry);
    EXPECT_TRUE(AskYesNo(QStringLiteral("Вопрос"), QStringLiteral("Перезаписать?")));
    EXPECT_FALSE(AskYesNo(QStringLiteral("Вопрос"), QStringLiteral("Ещё?")));
    ShowError(QStringLiteral("Ошибка"), QStringLiteral("Текст"));
    // The error box takes no answer but is recorded too: three questions and one error make four.
    // ASSERT is used because the lines below index into the history.
    ASSERT_EQ(prompt->History().size(), 4u);
    EXPECT_EQ(prompt->History()[0].Buttons, PromptButtons::RetryIgnore);
    EXPECT_EQ(prompt->History()[1].Text, QStringLiteral("Перезаписать?"));
    EXPECT_EQ(prompt->History()[3].Kind, PromptKind::Error);
    EXPECT_EQ(prompt->History()[3].Caption, QStringLiteral("Ошибка"));
}

// This holds only while no ScopedScriptedPrompt is alive, so none may be created here or left over
// from another test.
TEST(Prompt, WithoutAnInstalledPromptTheSafeButtonIsTaken) {
    EXPECT_EQ(AskRetryIgnore(QString(), QString()), PromptAnswer::Ignore);
    EXPECT_FALSE(AskYesNo(QString(), QString()));
}

// A command asks whether to go on only at a terminal and without --yes; otherwise it warns
// and goes on. At the terminal "да", "yes" and their first letters go on.
TEST(Prompt, CommandGoesOnWithAWarningUnlessAskedAtATerminal) {
    struct Case {
        const char* Name;
        bool Terminal;
        // What the user enters at the terminal, line end included; an empty string is end of
        // input, which counts as a refusal.
        const char* Typed;
        bool AssumeYes;
        bool GoesOn;
        // The whole text expected on the error stream, so a row with the question also proves that
        // no warning was printed with it.
        const char* Written;
    };
    const Case cases[] = {
        {"no terminal", false, "", false, true, "Предупреждение: долго.\n"},
        {"--yes at a terminal", true, "нет\n", true, true, "Предупреждение: долго.\n"},
        {"да", true, "да\n", false, true, "Продолжить? (да/нет) "},
        {"д", true, " Д \n", false, true, "Продолжить? (да/нет) "},
        {"y", true, "y\n", false, true, "Продолжить? (да/нет) "},
        {"нет", true, "нет\n", false, false, "Продолжить? (да/нет) "},
        {"end of input", true, "", false, false, "Продолжить? (да/нет) "},
    };
    for (const Case& c : cases) {
        QString typed = QString::fromUtf8(c.Typed);
        QTextStream terminal(&typed);
        QString written;
        QTextStream err(&written);
        // A null terminal pointer is how the caller says there is nobody to ask. The " Д " row
        // shows that spaces around the answer and its case do not matter.
        EXPECT_EQ(CommandGoOn(err, c.Terminal ? &terminal : nullptr, QStringLiteral("Продолжить?"),
                              QStringLiteral("долго."), c.AssumeYes),
                  c.GoesOn)
            << c.Name;
        err.flush();
        EXPECT_EQ(written, QString::fromUtf8(c.Written)) << c.Name;
    }

    // Inside the program the same question is a Yes/No box.
    ScopedScriptedPrompt prompt;
    prompt->Answer(PromptAnswer::Yes);
    EXPECT_TRUE(AskToGoOn(QStringLiteral("Подтверждение"), QStringLiteral("Продолжить?"),
                          QStringLiteral("долго.")));
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Buttons, PromptButtons::YesNo);
    // The recorded text is the question alone, without the warning passed as the third argument.
    EXPECT_EQ(prompt->History()[0].Text, QStringLiteral("Продолжить?"));
}

TEST(ProcessSettings, ValuesChangedByTheProgramStayUntilReset) {
    ProcessSettings& settings = ProcessSettings::Instance();
    settings.SetDecimalSeparator(QLatin1Char('.'));
    settings.SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(ProcessSettings::Instance().DecimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(ProcessSettings::Instance().ShortDateFormat(), QStringLiteral("dd/mm/yyyy"));
    settings.ResetFromSystemLocale();
    // The format after a reset depends on the machine, so only its general shape is checked.
    EXPECT_FALSE(settings.ShortDateFormat().isEmpty());
    EXPECT_TRUE(settings.ShortDateFormat().contains(QLatin1Char('m')));
}

// The C locale's short format ("d MMM yyyy") has no separator and a month name; such a format,
// or one without two-digit day and month, gives way to dd/mm/yyyy.
TEST(ProcessSettings, AShortDateFormatWithoutSeparatorsOrTwoDigitsIsDdMmYyyy) {
    struct Case {
        const char* Locale;
        const char* Format;
        char Separator;
    };
    ProcessSettings& settings = ProcessSettings::Instance();
    // The "/" in a format stands for the date separator, which is checked apart: ru_RU gives
    // dd/mm/yyyy with ".". The de_DE row keeps its two-digit year, since only the day and month
    // must have two digits.
    for (const Case& c : {Case{"C", "dd/mm/yyyy", '/'}, Case{"en_US", "dd/mm/yyyy", '/'},
                          Case{"ru_RU", "dd/mm/yyyy", '.'}, Case{"de_DE", "dd/mm/yy", '.'}}) {
        SCOPED_TRACE(c.Locale);
        settings.ResetFromLocale(QLocale(QString::fromLatin1(c.Locale)));
        EXPECT_EQ(settings.ShortDateFormat(), QString::fromLatin1(c.Format));
        EXPECT_EQ(settings.DateSeparator(), QLatin1Char(c.Separator));
    }
    settings.ResetFromSystemLocale();
}

// An action that runs through returns true and records nothing, so three runs leave two boxes.
// Both the program's own exception and a standard one are caught, and their message becomes the
// text of the box.
TEST(Prompt, RunShowingErrorsShowsTheFailureAndTellsWhetherTheActionRanThrough) {
    ScopedScriptedPrompt prompt;
    EXPECT_TRUE(RunShowingErrors(QStringLiteral("Ошибка"), [] {}));
    EXPECT_FALSE(RunShowingErrors(QStringLiteral("Ошибка"),
                                  [] { throw EConvertError(QStringLiteral("Неверная дата")); }));
    EXPECT_FALSE(
        RunShowingErrors(QStringLiteral("Ошибка"), [] { throw std::runtime_error("нет связи"); }));
    ASSERT_EQ(prompt->History().size(), 2u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(prompt->History()[0].Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(prompt->History()[0].Text, QStringLiteral("Неверная дата"));
    EXPECT_EQ(prompt->History()[1].Text, QStringLiteral("нет связи"));
}
