"""Makes the user's manual: the Markdown chapters given, in the order of their file
names, become one web page that both a browser and the program's help window show.

    makemanual.py OUTPUT.html CHAPTER.md...

A heading takes its anchor as `{#name}` after its text; the program opens a help
topic at the anchor `hid-<context in hex>`. The page is written as well-formed XHTML,
and a link to an anchor that no heading carries stops the build.
"""

import html
import os
import re
import sys

import markdown

TEMPLATE = """<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="ja" xml:lang="ja">
<head>
<meta charset="utf-8" />
<title>{title}</title>
<style type="text/css">
body {{ font-family: sans-serif; line-height: 1.5; margin: 1em 2em; }}
h1 {{ font-size: x-large; border-bottom: 1px solid #888; margin-top: 2em; }}
h2 {{ font-size: large; margin-top: 1.6em; }}
h3 {{ font-size: medium; margin-top: 1.4em; }}
code {{ font-family: monospace; background-color: #f0f0f0; }}
pre {{ font-family: monospace; background-color: #f0f0f0; padding: 0.5em; }}
table {{ border-collapse: collapse; }}
th, td {{ border: 1px solid #aaa; padding: 2px 6px; }}
th {{ background-color: #e8e8e8; }}
</style>
</head>
<body>
{body}
</body>
</html>
"""

HEADING = re.compile(r'<h([1-6]) id="([^"]+)">')
HREF = re.compile(r'href="#([^"]*)"')


def convert(text):
    md = markdown.Markdown(
        extensions=["attr_list", "tables", "def_list", "sane_lists"],
        output_format="xhtml",
    )
    body = md.convert(text)
    # A named anchor inside each heading as well as its id: the help window's text
    # browser goes to named anchors.
    return HEADING.sub(lambda m: '<h%s id="%s"><a name="%s"></a>' % (m.group(1), m.group(2), m.group(2)), body)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    output, chapters = argv[1], sorted(argv[2:], key=os.path.basename)
    texts = []
    for path in chapters:
        with open(path, encoding="utf-8") as f:
            texts.append(f.read())
    body = convert("\n\n".join(texts))
    names = [name for _, name in HEADING.findall(body)]
    duplicated = sorted({n for n in names if names.count(n) > 1})
    missing = sorted({h for h in HREF.findall(body) if h not in names})
    if duplicated or missing:
        for n in duplicated:
            sys.stderr.write("makemanual: the anchor %s is on more than one heading\n" % n)
        for n in missing:
            sys.stderr.write("makemanual: a link goes to #%s, which no heading carries\n" % n)
        return 1
    title = "Kanvel ユーザーズマニュアル"
    page = TEMPLATE.format(title=html.escape(title), body=body)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
