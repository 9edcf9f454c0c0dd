#pragma once
// The errors of the VBScript engine: run-time errors (numbers below 1000) and
// compile errors (1001 and up) with the language reference's numbers and a Japanese
// description, the line they happened on, and whether a script may handle them.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vbs {

// The numbers the engine raises itself.
namespace vberr {
inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kArrayFixed = 10;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kOutOfStringSpace = 14;
inline constexpr int32_t kOutOfStackSpace = 28;
inline constexpr int32_t kSubNotDefined = 35;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kWrongArgumentCount = 450;
inline constexpr int32_t kNotACollection = 451;
inline constexpr int32_t kVariableUndefined = 500;
inline constexpr int32_t kIllegalAssignment = 501;
inline constexpr int32_t kObjectVariableNotSet = 91;
inline constexpr int32_t kForLoopNotInitialized = 92;

inline constexpr int32_t kSyntax = 1002;
inline constexpr int32_t kExpectedLParen = 1005;
inline constexpr int32_t kExpectedRParen = 1006;
inline constexpr int32_t kExpectedIdentifier = 1010;
inline constexpr int32_t kExpectedEquals = 1011;
inline constexpr int32_t kExpectedIf = 1012;
inline constexpr int32_t kExpectedTo = 1013;
inline constexpr int32_t kExpectedEnd = 1014;
inline constexpr int32_t kExpectedFunction = 1015;
inline constexpr int32_t kExpectedSub = 1016;
inline constexpr int32_t kExpectedThen = 1017;
inline constexpr int32_t kExpectedWend = 1018;
inline constexpr int32_t kExpectedLoop = 1019;
inline constexpr int32_t kExpectedNext = 1020;
inline constexpr int32_t kExpectedCase = 1021;
inline constexpr int32_t kExpectedSelect = 1022;
inline constexpr int32_t kExpectedExpression = 1023;
inline constexpr int32_t kExpectedStatement = 1024;
inline constexpr int32_t kExpectedEndOfStatement = 1025;
inline constexpr int32_t kExpectedInteger = 1026;
inline constexpr int32_t kExpectedWhileUntil = 1027;
inline constexpr int32_t kExpectedWith = 1029;
inline constexpr int32_t kInvalidNumber = 1031;
inline constexpr int32_t kInvalidCharacter = 1032;
inline constexpr int32_t kUnterminatedString = 1033;
inline constexpr int32_t kNameRedefined = 1041;
inline constexpr int32_t kMustBeFirstStatement = 1042;
inline constexpr int32_t kNoParensInSubCall = 1044;
inline constexpr int32_t kExpectedLiteral = 1045;
inline constexpr int32_t kExpectedIn = 1046;
inline constexpr int32_t kInvalidExit = 1039;
inline constexpr int32_t kUnexpectedNext = 1055;
} // namespace vberr

// The description of an error number ("" for a number the engine does not know).
[[nodiscard]] std::u16string_view VbErrorDescription(int32_t number);

// What Err.Raise describes a number it does not know as.
inline constexpr std::u16string_view kApplicationDefinedError = u"アプリケーション定義またはオブジェクト定義のエラーです。";
inline constexpr std::u16string_view kRuntimeErrorSource = u"VBScript 実行時エラー";
inline constexpr std::u16string_view kCompileErrorSource = u"VBScript コンパイル エラー";

class VbError : public std::exception {
public:
    // An error of the engine's own table: the description comes from the number.
    explicit VbError(int32_t number, std::u16string_view detail = {});
    VbError(int32_t number, std::u16string description, std::u16string source);

    int32_t Number() const { return m_number; }
    const std::u16string& Description() const { return m_description; }
    const std::u16string& Source() const { return m_source; }
    int Line() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    // A fatal error (the user's stop request) ends the run even under On Error Resume
    // Next.
    bool IsFatal() const { return m_fatal; }
    void SetFatal(bool fatal) { m_fatal = fatal; }
    bool IsCompileError() const { return m_number > 1000 && m_number < 1100 && m_source == kCompileErrorSource; }

    const char* what() const noexcept override { return "VBScript error"; }

private:
    int32_t m_number = 0;
    std::u16string m_description;
    std::u16string m_source;
    int m_line = 0;
    bool m_fatal = false;
};

} // namespace vbs
