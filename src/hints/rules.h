// The rules, one function each, grouped in files by the findings they read,
// and those for what other languages write in a file of their own. A rule
// gets the scene of one finding and adds its hints to the list, returning
// whether it applies; the table in pass.cpp says which rules a finding's
// code tries, in order (the first that applies wins). A new rule is a
// function in the file of its finding's code, declared here, and a line in
// that table.
#pragma once

#include "hints/scene.h"

namespace hinting {

// rules_characters.cpp (E0 and L1; a name cut short by a character, for E1 and E4)
bool ByteOrderMark(const Scene& s, HintList& hints);
bool QuoteCharacter(const Scene& s, HintList& hints);
bool BangForNotEqual(const Scene& s, HintList& hints);
bool CharacterShown(const Scene& s, HintList& hints);
bool NameCutShort(const Scene& s, HintList& hints);
bool LiteralTooLarge(const Scene& s, HintList& hints);

// rules_grammar.cpp (E1)
bool CommentNeverClosed(const Scene& s, HintList& hints);
bool EqualsForAssignment(const Scene& s, HintList& hints);
bool BecomesWithBlank(const Scene& s, HintList& hints);
bool BecomesInConstant(const Scene& s, HintList& hints);
bool AnglesForNotEqual(const Scene& s, HintList& hints);
bool SignAfterOperator(const Scene& s, HintList& hints);
bool SignedConstant(const Scene& s, HintList& hints);
bool MisspeltKeyword(const Scene& s, HintList& hints);
bool KeywordTakenForName(const Scene& s, HintList& hints);
bool SemicolonMissing(const Scene& s, HintList& hints);

// rules_structure.cpp (E1: constructs, branches, procedures, declarations,
// the end of the file, the module and procedures)
bool FileEndsEarly(const Scene& s, HintList& hints);
bool FileEndsHere(const Scene& s, HintList& hints);
bool SemicolonBeforeElse(const Scene& s, HintList& hints);
bool ElseWithoutEnd(const Scene& s, HintList& hints);
bool ElseIfAfterElse(const Scene& s, HintList& hints);
bool KeywordAsName(const Scene& s, HintList& hints);
bool TypeInDeclaration(const Scene& s, HintList& hints);
bool BeginForgotten(const Scene& s, HintList& hints);
bool DeclarationAfterBegin(const Scene& s, HintList& hints);
bool ProcedureParentheses(const Scene& s, HintList& hints);
bool ThenOrDoMissing(const Scene& s, HintList& hints);
bool EndPunctuation(const Scene& s, HintList& hints);
bool EndMissing(const Scene& s, HintList& hints);
bool NestedTooDeeply(const Scene& s, HintList& hints);  // F5

// rules_names.cpp (E4, E5 and E8)
bool ModuleNameUsed(const Scene& s, HintList& hints);
bool DeclaredOutOfSight(const Scene& s, HintList& hints);
bool NameMisspelt(const Scene& s, HintList& hints);
bool ProcedureAsValue(const Scene& s, HintList& hints);
bool ConstantAssigned(const Scene& s, HintList& hints);
bool NameHidden(const Scene& s, HintList& hints);
bool VariableHidesCall(const Scene& s, HintList& hints);

// rules_languages.cpp (E0, E1 and E4): numbers, comments, operators and
// words written as other languages write them
bool HexadecimalOfC(const Scene& s, HintList& hints);
bool DecimalFraction(const Scene& s, HintList& hints);
bool NumberBeforeName(const Scene& s, HintList& hints);
bool CommentOfC(const Scene& s, HintList& hints);
bool CommentInBraces(const Scene& s, HintList& hints);
bool RelationOfOtherLanguages(const Scene& s, HintList& hints);
bool LogicOfC(const Scene& s, HintList& hints);
bool AssignmentOfC(const Scene& s, HintList& hints);
bool LogicWord(const Scene& s, HintList& hints);
bool WordOfOtherLanguages(const Scene& s, HintList& hints);
bool NotWord(const Scene& s, HintList& hints);

// rules_module.cpp (W1 and W2, and E3: the name after a procedure's END)
bool ModuleEndName(const Scene& s, HintList& hints);
bool CodeAfterEnd(const Scene& s, HintList& hints);
bool ProcedureEndName(const Scene& s, HintList& hints);  // E3

}  // namespace hinting
