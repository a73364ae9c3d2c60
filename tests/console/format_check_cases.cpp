// Formats the compiler must accept (FORMAT_CASE 0) and refuse (every other case): each is
// compiled on its own by the build's compiler, and a refusal must give the case's reason.
#include "console/console.h"
#include "console/windows_1251.h"

void print_each_case(int number, const char* text) {
#if FORMAT_CASE == 0
    console_print("%s %d %c %5s|%6d|%% 100%%\n", text, number, 'x', "literal", 65535);
    console_print("Всего адвокатов %d\n"_cp1251, number);
    console_print("Введите адвоката: "_cp1251);
    console_print("[%s] не найден"_cp1251, text);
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
    console_print("%c\n", true);
#elif FORMAT_CASE == 7
    console_print("100%", number);
#endif
}
