"""Case files: one probe step per line with its expected answer.

    STEP => ANSWER     the answer must be exactly ANSWER
    STEP =~ PATTERN    the answer must match the regular expression PATTERN
Lines starting with # are comments. The steps of one file run in order
against one fresh plug-in instance.
"""
import dataclasses
import re


@dataclasses.dataclass
class ProbeCase:
    line_number: int
    step: str
    operator: str
    expected: str

    def matches(self, answer):
        if self.operator == "=>":
            return answer == self.expected
        return re.fullmatch(self.expected, answer) is not None


CASE_LINE = re.compile(r"^(?P<step>.*?)\s*(?P<operator>=>|=~)\s*(?P<expected>.*?)\s*$")


def read_cases(path):
    return read_cases_text(path.read_text(), path.name)


def read_cases_text(text, name="<cases>"):
    cases = []
    for number, line in enumerate(text.splitlines(), start=1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        match = CASE_LINE.match(line)
        if not match or not match["step"].strip():
            raise ValueError(f"{name}:{number}: expected 'STEP => ANSWER' or 'STEP =~ PATTERN'")
        cases.append(ProbeCase(number, match["step"].strip(), match["operator"], match["expected"]))
    return cases


def answers(probe_output):
    """The answers in the order of the steps; korvel-host echoes each step."""
    result = []
    for line in probe_output.splitlines():
        step, separator, answer = line.partition(" => ")
        if separator:
            result.append((step, answer))
    return result
