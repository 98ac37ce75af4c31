// The English catalogue says what the window shows: each Chinese term of the glossary reads as its
// one English term in every text that holds it, and every "<…>" a text names is the caption of a
// menu item, a dialog, a control or a button in the same language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "realtime/view_layout.h"
#include "resources/menu_1004.h"
#include "resources/texts.h"
#include "resources/texts_glossary.h"
#include "support/every_dialog.h"

namespace rxq::resources {
namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool holds(std::string_view text, std::string_view term)
{
    return !term.empty() && lower(text).find(lower(term)) != std::string::npos;
}

TEST(EnglishGlossary, TheCatalogueUsesItsTerms)
{
    for (const GlossaryTerm& g : englishGlossary()) {
        EXPECT_FALSE(hasCjk(g.english)) << g.english;
        for (const TextEntry& e : englishCatalogue()) {
            if (e.chinese.find(g.chinese) != std::string_view::npos) {
                EXPECT_TRUE(holds(e.english, g.english) || holds(e.english, g.shortForm))
                    << "\"" << e.chinese << "\" -> \"" << e.english << "\" lacks \"" << g.english << "\"";
            }
        }
    }
}

// A caption as a name in a text gives it: no blanks, no mnemonic mark, no trailing colon or a
// menu item's "(&x)" tail.
std::string nameOf(std::string caption)
{
    if (const size_t open = caption.rfind('('); open != std::string::npos && caption.back() == ')' &&
                                                caption.find('&', open) != std::string::npos)
        caption.erase(open);
    std::string out;
    for (char c : caption)
        if (c != ' ' && c != '&')
            out += c;
    for (std::string_view colon : {":", "："})
        if (out.size() >= colon.size() && out.compare(out.size() - colon.size(), colon.size(), colon) == 0)
            out.erase(out.size() - colon.size());
    return out;
}

struct Captions {
    std::set<std::string> menus;
    std::set<std::string> all;  // the menus', the dialogs', their controls' and the buttons'
};

Captions captions(Language language)
{
    std::vector<std::string> others{"确定", "取消", "是", "否"};  // the message boxes' own buttons
    if (language == Language::English)
        others = {"OK", "Cancel", "Yes", "No"};
    for (const ui::DialogTemplate& t : support::everyDialog()) {
        others.push_back(translatedText(t.caption, language));
        for (const ui::ControlTemplate& c : t.controls)
            others.push_back(translatedText(c.text, language));
    }
    for (const ButtonSpec& b : realTimeButtons(PlotRect{}))
        others.push_back(translatedText(b.caption, language));
    Captions out;
    const ui::MenuTemplate menu = mainMenu();
    std::vector<const ui::MenuItem*> items;
    for (const ui::MenuItem& m : menu.items)
        items.push_back(&m);
    for (size_t i = 0; i < items.size(); ++i) {
        out.menus.insert(nameOf(translatedText(items[i]->text, language)));
        for (const ui::MenuItem& child : items[i]->children)
            items.push_back(&child);
    }
    out.all = out.menus;
    for (const std::string& c : others)
        out.all.insert(nameOf(c));
    return out;
}

TEST(EnglishNames, EveryBracketedNameIsACaptionInItsLanguage)
{
    const Captions chinese = captions(Language::Chinese), english = captions(Language::English);
    // "<X>" with X neither starting nor ending in a blank: a column header's "<  本机IP  >" is none.
    // "<X> -> <Y>" is a way through the window: X a menu item, Y what its dialog shows.
    const std::regex named("<([^<>\\s%]|[^<>\\s%][^<>]*[^<>\\s%])>( -> )?");
    int seen = 0;
    for (const TextEntry& e : englishCatalogue()) {
        for (const auto& [text, names] : {std::pair{std::string(e.chinese), &chinese}, std::pair{std::string(e.english), &english}}) {
            for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) {
                ++seen;
                const bool menu = (*m)[2].matched;
                EXPECT_TRUE((menu ? names->menus : names->all).count(nameOf((*m)[1].str())))
                    << "\"" << (*m)[0].str() << "\" in \"" << text << "\" names no " << (menu ? "menu item" : "caption");
            }
        }
    }
    EXPECT_GT(seen, 20);
}

}  // namespace
}  // namespace rxq::resources
