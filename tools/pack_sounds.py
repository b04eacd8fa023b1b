def build_all(*_):
    return []
