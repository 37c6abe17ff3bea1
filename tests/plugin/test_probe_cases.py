"""Every cases/*.cases file, probed through korvel-host."""
import pathlib
import unittest

import korvel_host
import probe_cases

CASES_DIR = pathlib.Path(__file__).parent / "cases"


class ProbeCaseFiles(unittest.TestCase):
    def check_file(self, path):
        cases = probe_cases.read_cases(path)
        script = "".join(case.step + "\n" for case in cases)
        code, out, err = korvel_host.run_host("probe", korvel_host.plugin_path(), "--script", "-", stdin_text=script)
        self.assertEqual(code, 0, f"probe of {path.name} failed: {err.strip()}\n{out}")
        answers = probe_cases.answers(out)
        self.assertEqual(len(answers), len(cases), f"{path.name}: korvel-host answered {len(answers)} of "
                                                   f"{len(cases)} steps\n{out}")
        for case, (step, answer) in zip(cases, answers):
            with self.subTest(case=f"{path.name}:{case.line_number} {case.step}"):
                self.assertEqual(step, case.step)
                self.assertTrue(case.matches(answer),
                                f"{path.name}:{case.line_number}: {case.step} answered {answer!r}, "
                                f"expected {case.operator} {case.expected!r}")


def add_case_file_tests():
    for path in sorted(CASES_DIR.glob("*.cases")):
        def test(self, path=path):
            self.check_file(path)
        setattr(ProbeCaseFiles, f"test_{path.stem}", test)


add_case_file_tests()

if __name__ == "__main__":
    unittest.main()
