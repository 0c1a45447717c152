// The message panel's queue: every question the station asks keeps the
// panel until it is answered, whatever arrives meanwhile, and its answer
// still runs what the question asked; what arrived is shown after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/cwork.h"
#include "platform/messagesink.h"
#include "station/busy_scope.h"
#include "station/station_controller.h"
#include "station/station_files.h"
#include "station/station_verification.h"
#include "support/file_oracle.h"
#include "support/station.h"

namespace {

using station::StationController;
using testsupport::Station;

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// One question as the station asks it, and what its answer must have done.
struct Question {
    const char* name;
    std::function<void(Station&)> ask;
    std::string text;
    // After the answer (1 yes, 3 no), with the messages shown after it.
    std::function<void(Station&, int answer, const std::vector<std::string>& after)> check;
};

const std::string kOverwrite = "Файл существует. Заменить?";
const std::string kLeavePoverka = "Показания поверки будут удалены. Выбрать другую методику?";

std::string SavedFile(Station& s) {
    return s.folder.File("SaveTest/Образец.ipc");
}

std::vector<Question> Questions() {
    return {
        {"close", [](Station& s) { s.console.controller.ShowMes("Закрыть программу?", 0, 245); },
         "Закрыть программу?",
         [](Station& s, int answer, const std::vector<std::string>&) {
             EXPECT_EQ(s.console.controller.Ending(), answer == 1);
         }},
        {"power-off",
         [](Station& s) {
             s.console.controller.ShowMes("Вы действительно хотите выключить систему?", 0, 246);
         },
         "Вы действительно хотите выключить систему?",
         [](Station&, int answer, const std::vector<std::string>& after) {
             // No power control here: a yes is refused with its word.
             EXPECT_EQ(Holds(after, "ВЫКЛЮЧЕНИЕ КОМПЬЮТЕРА НЕДОСТУПНО"), answer == 1);
         }},
        {"replace a file",
         [](Station& s) {
             s.RecordShortTest();
             std::filesystem::create_directories(s.folder.File("SaveTest"));
             std::ofstream(SavedFile(s)) << "old";
             s.console.controller.Files().Save(s.folder.File("SaveTest/Образец"), "Образец", false);
         },
         kOverwrite,
         [](Station& s, int answer, const std::vector<std::string>& after) {
             EXPECT_EQ(testsupport::FileBytes(SavedFile(s)) != "old", answer == 1);
             EXPECT_EQ(Holds(after, "Файл сохранен: Образец.ipc"), answer == 1);
         }},
        {"leave a verification",
         [](Station& s) {
             StationController& c = s.console.controller;
             c.Command(65);
             s.work.Channel(2).value = 4.75;
             c.Verification().TakeReading(1, "fKP1_0");
             c.ChooseMethodRow(0, 0, false);
         },
         kLeavePoverka,
         [](Station& s, int answer, const std::vector<std::string>&) {
             const std::string method = s.work.Methods().Current()->GetValueText("sGO");
             EXPECT_EQ(method == "Поверка", answer == 3) << method;
         }},
    };
}

// What may arrive while a question is open.
struct Late {
    const char* name;
    std::function<void(Station&)> arrive;
    // Whether it leaves a message waiting behind the question; otherwise it
    // is shown over the question only while it lasts.
    std::function<bool(const std::string& question)> waits;
};

const auto kWaits = [](const std::string&) { return true; };

std::vector<Late> LateMessages() {
    return {
        {"protection reached", [](Station& s) { s.console.Command(52); }, kWaits},
        // The engine posts the stop before the break.
        {"break",
         [](Station& s) {
             s.console.Command(2);
             s.console.Command(55);
         },
         kWaits},
        // A verification stopped has nothing to say, nor has a stop after a
        // test was recorded (the file question needs one): it computes quietly.
        {"stop", [](Station& s) { s.console.Command(2); },
         [](const std::string& question) {
             return question != kLeavePoverka && question != kOverwrite;
         }},
        {"file error",
         [](Station& s) {
             s.console.controller.Messages().ShowMessage("Ошибка",
                                                         "Файл 'x.ipc' не может быть открыт");
         },
         kWaits},
        {"notice",
         [](Station& s) { s.console.controller.ShowMes("НЕТ ИСПЫТАНИЯ ДЛЯ ПЕЧАТИ", 1, 0); },
         kWaits},
        {"busy",
         [](Station& s) {
             station::BusyScope busy(s.console.controller, "ИДЕТ ЗАГРУЗКА...");
             EXPECT_EQ(s.console.controller.MessageText(), "ИДЕТ ЗАГРУЗКА...");
         },
         [](const std::string&) { return false; }},
    };
}

TEST(MessageQueue, EveryQuestionKeepsThePanelAndItsAnswerRunsWhatItAskedWhateverArrives) {
    for (const Question& q : Questions()) {
        for (const Late& late : LateMessages()) {
            for (int answer : {1, 3}) {
                SCOPED_TRACE(std::string(q.name) + " / " + late.name + " / " +
                             std::to_string(answer));
                Station s;
                s.StartUp();
                StationController& c = s.console.controller;
                while (c.MessageShown())
                    c.AnswerMessage(2);
                q.ask(s);
                ASSERT_EQ(c.MessageText(), q.text);

                late.arrive(s);
                EXPECT_EQ(c.MessageText(), q.text) << "the question stays";
                const std::vector<std::string> waiting = c.WaitingMessages();
                EXPECT_EQ(waiting.empty(), !late.waits(q.text));

                c.AnswerMessage(answer);
                s.WaitForFileWork();
                std::vector<std::string> after;
                for (int i = 0; i < 10 && c.MessageShown(); ++i) {
                    after.push_back(c.MessageText());
                    c.AnswerMessage(c.MessageText() == kOverwrite ? 3 : 2);
                }
                EXPECT_FALSE(c.MessageShown());
                for (const std::string& text : waiting)
                    EXPECT_TRUE(Holds(after, text)) << "lost: " << text;
                EXPECT_FALSE(Holds(after, q.text)) << "asked once";
                q.check(s, answer, after);
            }
        }
    }
}

// The queue itself: one copy of a message, a notice over a question gives
// the panel back to it, an answer goes to the message shown.
TEST(MessageQueue, OneCopyEachAndWhatWaitsComesInTurn) {
    Station s;
    s.StartUp();
    StationController& c = s.console.controller;
    while (c.MessageShown())
        c.AnswerMessage(2);
    c.ShowMes("Закрыть программу?", 0, 245);
    c.ShowMes("Закрыть программу?", 0, 245);
    c.ShowMes("ДОСТИГНУТА ЗАЩИТА ПО F!!!", 1, 0);
    c.ShowMes("ДОСТИГНУТА ЗАЩИТА ПО F!!!", 1, 0);
    c.ShowMes("Файл существует. Заменить?", 0, StationController::kOverwriteCode);
    EXPECT_EQ(c.WaitingMessages(), (std::vector<std::string>{"ДОСТИГНУТА ЗАЩИТА ПО F!!!",
                                                             "Файл существует. Заменить?"}));
    // The report that the unit answers again takes only its own message.
    c.WithdrawMes("ДОСТИГНУТА ЗАЩИТА ПО F!!!");
    EXPECT_EQ(c.WaitingMessages(), (std::vector<std::string>{"Файл существует. Заменить?"}));
    // A notice of work closes only itself.
    c.CloseNotice();
    EXPECT_EQ(c.MessageText(), "Закрыть программу?");
    c.AnswerMessage(3);
    EXPECT_FALSE(c.Ending());
    EXPECT_EQ(c.MessageText(), "Файл существует. Заменить?");
    c.AnswerMessage(3);
    EXPECT_FALSE(c.MessageShown());
    // No message: an answer runs nothing.
    c.AnswerMessage(1);
    EXPECT_FALSE(c.Ending());
}

}  // namespace
