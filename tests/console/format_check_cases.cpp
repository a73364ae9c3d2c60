// Formats the compiler must accept (FORMAT_CASE 0) and refuse (every other case): each is
// compiled on its own by the build's compiler, and a refusal must give the case's reason.
#include "console/console.h"
#include "console/windows_1251.h"

#include <cstddef>
#include <cstdint>

void print_each_case(int number, const char* text) {
    [[maybe_unused]] const std::int64_t wide = number;
    [[maybe_unused]] const unsigned unsigned_number = 1;
    [[maybe_unused]] const std::size_t count = 2;
#if FORMAT_CASE == 0
    console_print("%s %d %5s|%6d|\n", text, number, "literal", 65535);
    console_print("Всего адвокатов %d\n"_cp1251, number);
    console_print("Введите адвоката: "_cp1251);
    console_print("[%s] не найден"_cp1251, text);
    // Every value of these is an int's.
    console_print("%d %d %d %d\n", std::int16_t{-1}, std::uint16_t{65535}, 'x', std::int32_t{7});
#elif FORMAT_CASE == 1
    console_print("%d\n", text);
#elif FORMAT_CASE == 2
    console_print("%s|%s\n", text);
#elif FORMAT_CASE == 3
    console_print("%s\n", text, number);
#elif FORMAT_CASE == 4
    console_print("%x\n", number);
#elif FORMAT_CASE == 5
    console_print("Всего адвокатов %s\n"_cp1251, number);
#elif FORMAT_CASE == 6
    console_print("%d\n", true);
#elif FORMAT_CASE == 7
    console_print("100%", number);
#elif FORMAT_CASE == 8
    console_print("%d\n", wide);
#elif FORMAT_CASE == 9
    console_print("%d\n", unsigned_number);
#elif FORMAT_CASE == 10
    console_print("%d\n", count);
#elif FORMAT_CASE == 11
    console_print("%c\n", 'x');
#elif FORMAT_CASE == 12
    console_print("100%%\n");
// The program's own texts: a character that Windows-1251 lacks, last or amid the text, and a
// byte of ill-formed UTF-8.
#elif FORMAT_CASE == 13
    console_print("Дерево 日"_cp1251);
#elif FORMAT_CASE == 14
    console_print("\xD0 построено"_cp1251);
#endif
}
