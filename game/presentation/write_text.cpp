#include "game/presentation/write_text.hpp"

#include "game/frontend/main_menu.hpp"

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Mission texts are UTF-8: lengths and prefixes count code points, never cutting a character in half.
int codePoints(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) n += isContinuation(c) ? 0 : 1;
    return n;
}

std::string firstCodePoints(const std::string& s, int n) {
    std::size_t i = 0;
    for (int seen = 0; i < s.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(s[i]))) {
            if (seen == n) break;
            ++seen;
        }
    }
    return s.substr(0, i);
}

// Which text each level types: levels 8, 9 and 10 reuse those of 4, 5 and 6.
constexpr int kTextOfLevel[10] = {0, 1, 2, 3, 4, 5, 6, 3, 4, 5};

}  // namespace

void WriteText::selectStringMethod() {
    const int level = MainMenu::levelNo;
    if (level >= 1 && level <= 10) stringIndex = kTextOfLevel[level - 1];
}

const std::string& WriteText::chosen() const {
    if (stringIndex < 0 || static_cast<std::size_t>(stringIndex) >= strings.size())
        throw eng::SceneFault("strings", stringIndex,
                              "beyond the array's " + std::to_string(strings.size()) + " elements");
    return strings[static_cast<std::size_t>(stringIndex)];
}

void WriteText::start() {
    selectStringMethod();
    text_ = chosen();  // a missing entry stops here, before the text is cleared
    myLength = codePoints(text_);
    textArea->text.clear();
    startRoutine(DisplayTimer());
    typeWriterSoud->setActive(true);
    isLevel = true;
}

eng::Routine WriteText::DisplayTimer() {
    const int length = codePoints(text_);
    if (characterIndex > length) co_return;
    co_await eng::waitSeconds(speed);
    for (;;) {
        textArea->text = firstCodePoints(text_, characterIndex);
        ++characterIndex;
        if (characterIndex > length) co_return;
        co_await eng::waitSeconds(speed);
    }
}

eng::Routine WriteText::loadLevel_afterText() {
    co_await eng::waitSeconds(2);
    mysound->setActive(true);
    TextPanel->setActive(false);
}

void WriteText::update() {
    // A line every frame: kept in the log (and snapshots), printed only when the run is verbose.
    app().log().chatterf("AAA:\t{}:{}", myLength, characterIndex);
    if (characterIndex > myLength && isLevel) {
        isLevel = false;
        typeWriterSoud->setActive(false);
        startRoutine(loadLevel_afterText());
    }
}
