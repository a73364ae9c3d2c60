"""What the program shows, as a UTF-8 terminal shows it: its questions and prompts, the
announcement of the tree, the table's header row and the message of a lawyer not found.
Questions and prompts end without a line end: the answer follows on their line."""

Q_FIRST = "Вывести начальные записи?  Y/N : "
BUILT = "Дерево построено\n"
Q_LIST = "Вывести имена адвокатов? Y/N : "
ASK_LAWYER = "Введите адвоката: "
ASK_SUM = "Введите минимальную сумму: "
Q_MORE = "Продолжить? Y/N : "
HEADER = "|            ФИО                 | Сумма|    Дата|        Адвокат       |\n"


def not_found(text):
    """The message for a typed lawyer `text` that is not in the tree; the next question follows
    on its line."""
    return "[" + text + "] не найден"


# The lines on standard error about the data file, each with its line end.
def data_file_refused(cause):
    """The data file cannot be used, for `cause`; the program ends with status 1."""
    return f"depositors: BASE3.DAT: {cause}\n"


def looked_in(folder):
    """The line after a missing data file: where it was looked for, and how to make one."""
    return (f"depositors: looked in {folder}; depositors-sample --output BASE3.DAT writes a "
            "sample file there\n")


def data_file_missing(folder):
    return data_file_refused("No such file or directory") + looked_in(folder)

