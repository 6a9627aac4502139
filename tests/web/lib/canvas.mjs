// Reading what the page has drawn.

// The RGBA values of a canvas's pixels in a rectangle of its own pixels, row after row.
export async function readPixels(page, selector, x, y, w = 1, h = 1) {
  const values = await page.evaluate(
    ({ selector, x, y, w, h }) =>
      Array.from(document.querySelector(selector).getContext("2d").getImageData(x, y, w, h).data),
    { selector, x, y, w, h },
  );
  const pixels = [];
  for (let i = 0; i < values.length; i += 4) pixels.push(values.slice(i, i + 4));
  return pixels;
}

export async function pixelAt(page, selector, x, y) {
  return (await readPixels(page, selector, x, y))[0];
}

// Lets `count` animation frames go by: whatever the page scheduled for the next frame has run.
export async function nextFrames(page, count = 2) {
  await page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
        step(n);
      }),
    count,
  );
}

// Waits until the page has applied `framesApplied` screen updates and painted them.
export async function waitForScreen(page, framesApplied) {
  await page.waitForFunction((n) => window.veka5.framesApplied >= n, framesApplied);
  await nextFrames(page);
}

// Where a panel pixel's middle lies in the viewport, and the panel's box there.
export async function panelBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById("panel").getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
}
