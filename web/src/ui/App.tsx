import { LaunchScreen } from "./LaunchScreen";
import { PageFrame } from "./PageFrame";
import { usePageState } from "./pageContext";

export function App() {
  const { loading } = usePageState();
  return loading ? <LaunchScreen /> : <PageFrame />;
}
