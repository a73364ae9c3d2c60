"""Data files as the program reads them: BASE3.DAT, a headerless run of 64-byte records.

A record is the full name (32 bytes), the sum (2 bytes, unsigned, little-endian), the date
(8 bytes) and the lawyer (22 bytes); a text field is filled up with blanks and has no
terminator. Texts given as str are written in code page 866, the file's code page; texts given
as bytes are written as they are, for data that no editor would write.
"""

DATA_FILE = "BASE3.DAT"
RECORD_SIZE = 64
NAME_WIDTH, DATE_WIDTH, LAWYER_WIDTH = 32, 8, 22


def text_field(value, width):
    """A fixed-width text field: code page 866 for a str, filled with blanks, no terminator."""
    raw = value if isinstance(value, bytes) else value.encode("cp866")
    assert len(raw) <= width, (value, width)
    return raw.ljust(width, b" ")


def record(full_name, total, date, lawyer):
    """One record; `total` is the sum, 0 to 65535."""
    raw = (text_field(full_name, NAME_WIDTH) + total.to_bytes(2, "little")
           + text_field(date, DATE_WIDTH) + text_field(lawyer, LAWYER_WIDTH))
    assert len(raw) == RECORD_SIZE
    return raw


def data_of(rows, tail=b""):
    """The records of `rows`, each (full name, sum, date, lawyer), and then `tail`."""
    return b"".join(record(*row) for row in rows) + tail
