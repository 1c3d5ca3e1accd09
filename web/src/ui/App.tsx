import { LaunchScreen } from "./LaunchScreen";
import { PageFrame } from "./PageFrame";
import { useDocumentHead } from "./documentHead";
import { usePageState } from "./pageContext";

export function App() {
  const { loading, status } = usePageState();
  useDocumentHead(status);
  return loading ? <LaunchScreen /> : <PageFrame />;
}
