#pragma once
// The English catalogue's glossary: one English term for each Chinese term a technician acts on,
// so that a word of the window reads the same in every text. The catalogue is checked against it.
#include <span>
#include <string_view>

namespace rxq::resources {

struct GlossaryTerm {
    std::string_view chinese;
    std::string_view english;    // the term, as every English text with the Chinese term holds it
    std::string_view shortForm;  // the same term where a caption is narrow; empty: none
};

std::span<const GlossaryTerm> englishGlossary();

}  // namespace rxq::resources
