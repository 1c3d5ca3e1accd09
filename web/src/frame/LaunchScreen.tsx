import portrait from "../assets/icon.png";

export function LaunchScreen() {
  return (
    <main className="launch-screen" aria-busy="true">
      <div className="launch-mark">
        <span className="launch-ring" aria-hidden="true" />
        <img src={portrait} alt="Lioro" />
      </div>
      <p role="status">Opening your private little world…</p>
    </main>
  );
}
