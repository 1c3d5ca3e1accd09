import { LaunchScreen } from "./LaunchScreen";
import { PageFrame } from "./PageFrame";
import { useDocumentHead } from "./documentHead";
import { usePageFields } from "../store/pageContext";

export function App() {
  const { loading, status } = usePageFields("loading", "status");
  useDocumentHead(status);
  return loading ? <LaunchScreen /> : <PageFrame />;
}
