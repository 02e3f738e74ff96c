def jobs():
    return []


def make_files(work, data):
    pass
