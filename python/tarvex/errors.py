"""The one error of the package."""


class DatasetError(ValueError):
    """A dataset that cannot be read, or datasets that do not make one series.

    ``path`` is the file (or, for a series, the dataset as given) that the
    fault belongs to and ``reason`` says what is wrong; the message is
    ``"<path>: <reason>"``.
    """

    def __init__(self, path, reason):
        super().__init__(f"{path}: {reason}")
        self.path = path
        self.reason = reason
