// The tally of the page's tests: each check passes, or says what failed;
// a run in which nothing passed fails as well.
export const counts = { passed: 0, failed: 0 };

export function check(name, ok, detail) {
  if (ok) {
    ++counts.passed;
    return;
  }
  ++counts.failed;
  console.log(`FAIL ${name}${detail ? '\n  ' + detail() : ''}`);
}

export const sameBytes = (a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

// The line that ends a run, and its exit code.
export function summary() {
  console.log(`${counts.passed} passed, ${counts.failed} failed`);
  return counts.failed === 0 && counts.passed > 0 ? 0 : 1;
}
