// High contrast as one attribute, data-contrast="more" on the root element, which the sheets key
// on (ui/highContrast.css). The native shell sets it from the desktop's settings, since WebKitGTK
// for GTK 4 never reports prefers-contrast; a browser that does report it sets it here. Where both
// speak they speak of the same desktop setting, so a media query that never matches never clears
// what the shell set: only a change of the query's answer writes the attribute.

export function followContrastPreference(root: HTMLElement, query: MediaQueryList): void {
  if (query.matches) root.setAttribute("data-contrast", "more");
  query.addEventListener("change", (event) => {
    if (event.matches) root.setAttribute("data-contrast", "more");
    else root.removeAttribute("data-contrast");
  });
}
