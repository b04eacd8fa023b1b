"""The localisation dictionary: "Choose Level" in all 55 language slots."""
from xml.sax.saxutils import escape

LANGUAGE_CODES = ("ad af ar be bg bn bs ca cs da de el em en eo es et fa fi fr he hi hr hu id it ja ka kn "
                  "ko lt lv mk mr nl no pa pl pt px ro ru sk sl sq sr sv ta te th tr uk ur vi zh").split()

CHOOSE_LEVEL = {
    "ar": "اختر المستوى",
    "de": "Level wählen",
    "en": "Choose Level",
    "es": "Elige el nivel",
    "fr": "Choisis le niveau",
    "hi": "स्तर चुनें",
    "ja": "レベルを選んでね",
    "ko": "레벨 선택",
    "nl": "Kies een level",
    "ru": "Выбери уровень",
    "zh": "选择关卡",
}


def dictionary_plist():
    assert len(LANGUAGE_CODES) == 55
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>", "\t<key>Choose Level</key>", "\t<array>"]
    for code in LANGUAGE_CODES:
        lines.append("\t\t<string>%s</string>" % escape(CHOOSE_LEVEL.get(code, CHOOSE_LEVEL["en"])))
    lines += ["\t</array>", "</dict>", "</plist>", ""]
    return "\n".join(lines).encode("utf-8")
