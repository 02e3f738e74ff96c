// Every text the game draws goes through the fonts' code page: the card
// catalogue, the rewards, the tutorial's hints, the campaign's intro, the
// screens' scripts, the help book and the campaign files must hold only
// characters the code page can show (ASCII, or UTF-8 of characters it has),
// and UTF-8 on its way to the screen becomes the code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/fonts/code_page.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/campaign/campaign_scenes.h"
#include "game/screens/campaign/tutorial.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// The line of a text that holds a character the code page lacks, with the character.
void ExpectShowable(const std::string& text, const std::string& where) {
    std::string missing;
    if (CodePageCanShow(text, &missing)) return;
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        if (!CodePageCanShow(line)) break;
    }
    ADD_FAILURE() << where << " line " << n << ": \"" << missing
                  << "\" is not in the code page: " << line;
}

TEST(GameTexts, TheCatalogueRewardsTutorialAndIntroAreInTheCodePage) {
    for (int id = FirstCardId; id <= LastCardId; ++id) {
        ExpectShowable(CardInfo(id).Name, "card " + std::to_string(id) + " name");
        ExpectShowable(CardInfo(id).Description, "card " + std::to_string(id) + " text");
    }
    for (const std::string& book : BookNames)
        ExpectShowable(book, "book name");
    for (const TReward& r : Rewards) {
        ExpectShowable(r.Name, "reward name");
        ExpectShowable(r.Description, "reward " + std::string(r.Name));
    }
    for (const char* hint : TutorialHints)
        ExpectShowable(hint, "tutorial hint");
    for (const char* line : IntroLines)
        ExpectShowable(line, "intro");
}

TEST(GameTexts, TheScriptsHelpBookAndCampaignFilesAreInTheCodePage) {
    const fs::path data = fs::path(std::getenv("ORV_SOURCE_DIR")) / "data";
    int files = 0;
    for (const fs::path& folder : {data / "Scripts", data / "help", data}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() ||
                (ext != ".txt" && ext != ".help" && ext != ".ctl" && ext != ".dic"))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ExpectShowable(text.str(), entry.path().lexically_relative(data).string());
            ++files;
        }
    }
    EXPECT_GE(files, 20);  // the scripts, both books, both campaigns, game.ctl and the rest
}

TEST(GameTexts, Utf8OnItsWayToTheScreenBecomesTheCodePage) {
    struct Case {
        std::string text, drawn;
        bool showable;
    };
    const Case cases[] = {
        {"plain", "plain", true},
        // Curly quotes and an apostrophe, as an editor writes them.
        {"\xE2\x80\x9CSaboteur\xE2\x80\x9D player\xE2\x80\x99s", "\x93Saboteur\x94 player\x92s",
         true},
        // Already in the code page (typed text): left as it is.
        {"caf\xE9", "caf\xE9", false},
        {"\xD0\x96", "?", false},  // Cyrillic: the page has no such letter
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextForCodePage(c.text), c.drawn) << c.text;
        EXPECT_EQ(CodePageCanShow(c.text), c.showable) << c.text;
    }
    EXPECT_FALSE(IsMultibyteUtf8("plain"));
    std::string missing;
    EXPECT_FALSE(CodePageCanShow("a\xD0\x96z", &missing));
    EXPECT_EQ(missing, "\xD0\x96");
}

}  // namespace
}  // namespace orv
